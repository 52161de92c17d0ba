// Settings store, game-folder files, disc roots, processor, priority, random numbers, text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Settings store in place of the registry: one text file per key path. Answers as the registry's.
constexpr int kSettingsMissing = 2;     // value not found
constexpr int kSettingsMoreData = 234;  // value larger than the buffer
// tests and start-up: the folder of the store ($XDG_CONFIG_HOME/kestrel-tempest by default).
void SetSettingsFolder(const std::string& folder);
// SetRegDword: 1 written, 0 write refused, -1 key cannot be created.
// Value names are matched without regard to case.
int SettingsWriteDword(const char* keyPath, const char* name, uint32_t value);
// QueryRegValue: 0 and the value (size in: buffer size; out: value size), an error, or -1 no key.
int SettingsQuery(const char* keyPath, const char* name, void* buffer, uint32_t* size);
// DeleteRegValue.
int SettingsDelete(const char* keyPath, const char* name);
// tests and fuzzing: forgets the lines the store has reported, so that each is reported again.
void ForgetSettingsReports();
// reports: the host path of the file that holds a key path's values.
std::string SettingsFilePath(const char* keyPath);

// Files with Windows-style paths relative to the game folder; each component matched
// without regard to case; new files go into the folder that matches.
void SetGameFolder(const std::string& folder);
const std::string& GameFolder();
// loaders: true when a name from data or a script stays one path component.
bool IsSafeComponent(const char* name);
// every file call: the host path of a game path; false when missing (forCreate: its folder
// missing) or when the path would leave the game folder.
bool ResolvePath(const char* gamePath, bool forCreate, std::string* hostPath);

// font builder: creates a folder (its parent must exist); true when it exists afterwards.
bool CreateFolder(const char* gamePath);

// WriteWholeFile (saves): the file replaced whole: the bytes go to a temporary file in its
// folder, are flushed and the temporary is renamed over it; false (nothing written, or not
// all) leaves a file that was there as it was. The settings store writes the same way.
bool WriteWholeFile(const char* gamePath, const void* data, int64_t size);

struct File;
File* OpenRead(const char* gamePath);
File* OpenWrite(const char* gamePath);  // creates or truncates
int64_t FileSize(File* file);
int64_t ReadBytes(File* file, void* buffer, int64_t count);
int64_t WriteBytes(File* file, const void* buffer, int64_t count);
bool SeekTo(File* file, int64_t offset);
int64_t TellPos(File* file);
void CloseFile(File* file);

// FindOnCdrom: the disc roots (host folders from KT_CDROM, separated by ':'); none by default.
int CdromRootCount();
std::string CdromRoot(int index);
// FindOnCdrom: the host path of an existing file under disc root index (game path rules).
bool FindOnDisc(int index, const char* gamePath, std::string* hostPath);
// OpenRead: true for a host path under a disc root as FindOnDisc answers it; OpenRead opens
// such a path as it stands (every other absolute path stays refused).
bool IsDiscPath(const char* hostPath);

// GetCpuType: the processor type, always 0 here.
int ProcessorType();
// InitGame/ExitGame: process priority, recorded only.
enum class Priority { Normal, High };
void SetProcessPriority(Priority priority);
Priority ProcessPriority();

// rand/srand: the C runtime's 15-bit linear congruential generator (RAND_MAX 32767).
constexpr int kRandMax = 32767;
void SeedRandom(uint32_t seed);
int Random();
// rand() % n, the one draw every game module takes; n below 1 answers 0 without a draw.
int RandomMod(int n);
// Tests: every RandomMod appends its n to the log (null: none); scripted answers are taken in
// order (each kept below its n) before the generator is drawn again.
void SetRandomModLog(std::vector<int>* log);
void ScriptRandomMod(const std::vector<int>& answers);

// message boxes and the window title: KS X 1001 text to UTF-8.
std::string KsToUtf8(const char* text);

}  // namespace platform
