// Debug reports, desktop depth, settings-store values, whole files, disc search, full-width
// digits, the map layers' run-length decoders and small integer helpers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

// Debug reports: a printf-style text (KS X 1001 or UTF-8) written as one UTF-8 line to
// standard error, never shown in the window, and only in the debug mode or with KT_TRACE set:
// traces of normal work and checks that play passes through.
void DebugPrintWnd(void* window, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A report of something wrong (a bad file, a bad value, a refusal): the same line, always written.
void ErrorPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

int GetDesktopDepth(void* window);
int IsDesktopDepth(void* window, int depth);
int EnableIme(int flag);
extern uint32_t CpuType;
uint32_t GetCpuType();
void EnableDlgItem(void* dialog, int id, int flag);

// Settings store values under RegistryKeyPath.
extern char RegistryKeyPath[260];
void SetRegistryKeyPath(const char* path);
int SetRegDword(const char* name, uint32_t value);
int QueryRegValue(const char* name, void* buffer, uint32_t* size);
int DeleteRegValue(const char* name);

// Whole files. n is the number of bytes to read, 0 for the whole file; capacity bounds what is
// written into the buffer either way.
uint32_t ReadWholeFile(const char* file, void* buffer, uint32_t n, uint32_t capacity);
// A u32 count and its records into a table of capacity records (the data tables' readers); the
// count is held to the table and to the records the file holds whole. 0 when the file is missing,
// which leaves the table as it was.
int ReadCountedTable(const char* path, const char* what, void* table, size_t recordSize, uint32_t capacity,
                     uint32_t* count);
uint32_t WriteWholeFile(const char* file, const void* buffer, uint32_t n);
extern char CdromPath[260];
const char* FindOnCdrom(const char* folder, const char* name, const char* extension);

// Texts.
void FormatWideNumber(int n, int width, char* out);
void FormatWideNumber8(int n, char* out);
void ChangeCase(char* text, int upper);
int ParseDecimal(const char* text, int* value);
char* ReplaceExtension(char* destination, const char* source, const char* oldExt, const char* newExt);

// Map-layer run-length decoders: n packed bytes into at most capacity values of destination.
// Answer the values written, or -1 when a pair lacks its count. A run or value past the
// destination answers -1, or with Cut is cut at its end while decoding goes on to the last byte.
enum class RunPastEnd { Refuse, Cut };
int32_t UnpackRle8(uint8_t* destination, const uint8_t* source, uint32_t n, uint32_t capacity,
                   RunPastEnd past = RunPastEnd::Refuse);
int32_t UnpackRle16(uint16_t* destination, const uint8_t* source, uint32_t n, uint32_t capacity,
                    RunPastEnd past = RunPastEnd::Refuse);

// Integer helpers.
int IntAbs(int v);
uint32_t IntPower(uint32_t b, int e);
int Clamp(int v, int lo, int hi);
int WrapMod(int v, int m);
int PingPong(int v, int m);
int Direction4(int x0, int y0, int x1, int y1);
int Direction8(int x0, int y0, int x1, int y1);

}  // namespace kt
