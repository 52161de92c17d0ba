// The real backend's dialog: a second SDL window with a GL context of its own, its form drawn
// with Dear ImGui (the SDL2 platform backend and the OpenGL2 renderer). The game's window keeps
// its SDL renderer.
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/sdl/sdl_backend.h"

namespace platform::detail {

namespace {

// The face of the dialog's labels and its size in pixels (the resource's 9 points).
constexpr const char* kFaceFamily = "굴림체";
constexpr float kFacePixels = 12.0f;
constexpr uint32_t kFrameMs = 16;  // at most one redraw this often
constexpr int kSettleFrames = 3;   // frames after input, for what the input starts to settle
constexpr size_t kEditBytes = 16;

struct DialogWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ImGuiContext* imgui = nullptr;
  ImVector<ImWchar> ranges;  // lives as long as the font atlas
  std::vector<std::array<char, kEditBytes>> edits;  // an edit's text, by control index
  std::vector<SDL_Event> pending;
  std::set<int> down;  // keys (scan codes) and buttons (negative) pressed since the last frame
  bool inputQueued = false;
  int owed = 0;  // frames still to draw
  uint32_t lastFrame = 0;
  float unitX = 1.5f, unitY = 1.5f;  // pixels per dialog unit
  bool textInputBefore = false;
};

std::unique_ptr<DialogWindow> g_dialog;

Uint32 WindowIdOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
  }
}

void QueueInput() {
  if (g_dialog->inputQueued) return;
  g_dialog->inputQueued = true;
  QueueEvent({EventKind::DialogInput, 0});
}

void ShowEditValue(size_t index, int32_t value) {
  auto& text = g_dialog->edits[index];
  if (EditValue(text.data()) == value && text[0]) return;  // what the user typed stays
  std::snprintf(text.data(), text.size(), "%d", static_cast<int>(value));
}

// Hands ImGui the events kept for it, up to the release of a key or button that went down
// since the last frame (ImGui sees a press only when a frame comes between).
void FeedEvents() {
  std::set<int>& down = g_dialog->down;
  size_t n = 0;
  for (; n < g_dialog->pending.size(); ++n) {
    const SDL_Event& e = g_dialog->pending[n];
    if (e.type == SDL_KEYUP && down.count(e.key.keysym.scancode)) break;
    if (e.type == SDL_MOUSEBUTTONUP && down.count(-e.button.button)) break;
    if (e.type == SDL_KEYDOWN) down.insert(e.key.keysym.scancode);
    if (e.type == SDL_MOUSEBUTTONDOWN) down.insert(-e.button.button);
    // ImGui reads the modifier keys from SDL's state: the state as the key left it.
    const SDL_Keymod now = SDL_GetModState();
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) SDL_SetModState(static_cast<SDL_Keymod>(e.key.keysym.mod));
    ImGui_ImplSDL2_ProcessEvent(&e);
    SDL_SetModState(now);
  }
  g_dialog->pending.erase(g_dialog->pending.begin(), g_dialog->pending.begin() + static_cast<long>(n));
  if (n > 0) g_dialog->owed = kSettleFrames;
  if (!g_dialog->pending.empty() && g_dialog->owed == 0) g_dialog->owed = 1;
}

// A group box: a frame with its label over the top edge.
void DrawGroup(const ImVec2& origin, const FormControl& c, float x, float y, float w, float h) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float half = ImGui::GetFontSize() / 2;
  const ImVec2 a(origin.x + x, origin.y + y + half), b(origin.x + x + w, origin.y + y + h);
  const ImU32 dark = IM_COL32(128, 128, 128, 255), light = IM_COL32(255, 255, 255, 255);
  draw->AddRect(ImVec2(a.x + 1, a.y + 1), ImVec2(b.x + 1, b.y + 1), light);
  draw->AddRect(a, b, dark);
  const ImVec2 size = ImGui::CalcTextSize(c.label.c_str());
  const ImVec2 at(a.x + 8, origin.y + y);
  draw->AddRectFilled(ImVec2(at.x - 2, at.y), ImVec2(at.x + size.x + 2, at.y + size.y),
                      ImGui::GetColorU32(ImGuiCol_WindowBg));
  draw->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), c.label.c_str());
}

void DrawForm() {
  const DialogForm* form = OpenForm();
  if (!form) return;
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin("form", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  const ImVec2 origin = ImGui::GetWindowPos();
  // A control's change goes to the queue; the values drawn are those of this frame.
  const std::vector<FormControl> controls = form->controls;
  for (size_t i = 0; i < controls.size(); ++i) {
    const FormControl& c = controls[i];
    const float x = c.x * g_dialog->unitX, y = c.y * g_dialog->unitY;
    const float w = c.width * g_dialog->unitX, h = c.height * g_dialog->unitY;
    ImGui::PushID(static_cast<int>(i));
    ImGui::BeginDisabled(!c.enabled);
    ImGui::SetCursorPos(ImVec2(x, y));
    switch (c.kind) {
      case ControlKind::Group:
        DrawGroup(origin, c, x, y, w, h);
        break;
      case ControlKind::Text:
        ImGui::TextUnformatted(c.label.c_str());
        break;
      case ControlKind::Radio:
        if (ImGui::RadioButton(c.label.c_str(), c.value != 0)) UserChangedControl(c.id, 1, nullptr);
        break;
      case ControlKind::CheckBox: {
        bool ticked = c.value != 0;
        std::string label = c.label.empty() ? "##box" : c.label;
        if (ImGui::Checkbox(label.c_str(), &ticked)) UserChangedControl(c.id, ticked ? 1 : 0, nullptr);
        break;
      }
      case ControlKind::Edit: {
        ImGui::SetNextItemWidth(w);
        auto& text = g_dialog->edits[i];
        if (ImGui::InputText("##edit", text.data(), text.size()))
          UserChangedControl(c.id, EditValue(text.data()), nullptr);
        break;
      }
      case ControlKind::Button:
        if (ImGui::Button(c.label.c_str(), ImVec2(w, h))) UserPressedButton(c.id, nullptr);
        break;
    }
    ImGui::EndDisabled();
    ImGui::PopID();
  }
  ImGui::End();
}

void DrawFrame(uint32_t now) {
  SDL_GL_MakeCurrent(g_dialog->window, g_dialog->gl);
  ImGui::SetCurrentContext(g_dialog->imgui);
  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  DrawForm();
  ImGui::Render();
  ImGuiIO& io = ImGui::GetIO();
  glViewport(0, 0, static_cast<int>(io.DisplaySize.x), static_cast<int>(io.DisplaySize.y));
  const ImVec4 back = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  glClearColor(back.x, back.y, back.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  SDL_GL_SwapWindow(g_dialog->window);
  // Text input (the letters of an edit) only while an edit is being typed into.
  if (io.WantTextInput)
    SDL_StartTextInput();
  else if (!g_dialog->textInputBefore)
    SDL_StopTextInput();
  g_dialog->lastFrame = now;
  g_dialog->down.clear();
  if (g_dialog->owed > 0) --g_dialog->owed;
}

// Grey dialog face, black text, square frames.
void SetStyle() {
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = style.FrameRounding = style.GrabRounding = 0;
  style.WindowBorderSize = 0;
  style.FrameBorderSize = 1;
  style.FramePadding = ImVec2(3, 1);
  style.WindowPadding = ImVec2(0, 0);
  style.Colors[ImGuiCol_WindowBg] = ImVec4(0.83f, 0.82f, 0.78f, 1.0f);
  style.Colors[ImGuiCol_Text] = ImVec4(0, 0, 0, 1);
  style.Colors[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 1);
  style.Colors[ImGuiCol_Button] = ImVec4(0.83f, 0.82f, 0.78f, 1.0f);
  style.Colors[ImGuiCol_Border] = ImVec4(0.25f, 0.25f, 0.25f, 1.0f);
}

// The face's glyphs for the form's own texts (ImGui's Korean range lacks the full-width forms)
// and the printable ASCII of the edits.
bool LoadFace(const DialogForm& form) {
  ImGuiIO& io = ImGui::GetIO();
  const std::string file = GlyphFaceFile(kFaceFamily);
  if (file.empty()) {
    std::fprintf(stderr, "kestrel: dialog: no face for %s\n", kFaceFamily);
    return false;
  }
  ImFontGlyphRangesBuilder ranges;
  ranges.AddRanges(io.Fonts->GetGlyphRangesDefault());
  ranges.AddText(form.caption.c_str());
  for (const FormControl& c : form.controls) ranges.AddText(c.label.c_str());
  ranges.BuildRanges(&g_dialog->ranges);
  io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  io.Fonts->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_Monochrome | ImGuiFreeTypeBuilderFlags_MonoHinting;
  if (!io.Fonts->AddFontFromFileTTF(file.c_str(), kFacePixels, nullptr, g_dialog->ranges.Data)) {
    std::fprintf(stderr, "kestrel: dialog: the face %s cannot be loaded\n", file.c_str());
    return false;
  }
  return true;
}

void Destroy() {
  if (!g_dialog) return;
  if (g_dialog->imgui) {
    ImGui::SetCurrentContext(g_dialog->imgui);
    if (g_dialog->gl) SDL_GL_MakeCurrent(g_dialog->window, g_dialog->gl);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(g_dialog->imgui);
  }
  // The owner gets the keyboard back from its dialog.
  if (g_dialog->window && SDL_GetKeyboardFocus() == g_dialog->window && sdl::GameWindow())
    SDL_SetWindowInputFocus(sdl::GameWindow());
  if (g_dialog->gl) SDL_GL_DeleteContext(g_dialog->gl);
  if (g_dialog->window) SDL_DestroyWindow(g_dialog->window);
  if (g_dialog->textInputBefore)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
  g_dialog.reset();
}

}  // namespace

namespace sdl {

bool TakeDialogEvent(const SDL_Event& e) {
  if (!g_dialog) return false;
  if (WindowIdOf(e) != SDL_GetWindowID(g_dialog->window)) {
    // A click in the game's window takes the keyboard back from the dialog.
    if (e.type == SDL_MOUSEBUTTONDOWN && sdl::GameWindow() && SDL_GetKeyboardFocus() == g_dialog->window &&
        e.button.windowID == SDL_GetWindowID(sdl::GameWindow()))
      SDL_SetWindowInputFocus(sdl::GameWindow());
    return false;
  }
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
    UserClosedDialog();
    return true;
  }
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED && g_dialog->owed == 0)
    g_dialog->owed = 1;
  // Where no window manager gives a clicked window the keyboard, the dialog takes it.
  if (e.type == SDL_MOUSEBUTTONDOWN && SDL_GetKeyboardFocus() != g_dialog->window)
    SDL_SetWindowInputFocus(g_dialog->window);
  g_dialog->pending.push_back(e);
  QueueInput();
  return true;
}

void PumpDialog(uint32_t now) {
  if (g_dialog && g_dialog->owed > 0 && now - g_dialog->lastFrame >= kFrameMs) QueueInput();
}

}  // namespace sdl

bool SdlBackend::OpenDialog(const DialogForm& form) {
  if (g_dialog || !sdl::GameWindow()) return false;
  g_dialog = std::make_unique<DialogWindow>();
  g_dialog->textInputBefore = SDL_IsTextInputActive();
  g_dialog->window = SDL_CreateWindow(form.caption.c_str(), form.x, form.y, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  g_dialog->gl = g_dialog->window ? SDL_GL_CreateContext(g_dialog->window) : nullptr;
  if (!g_dialog->gl) {
    std::fprintf(stderr, "kestrel: dialog window: %s\n", SDL_GetError());
    Destroy();
    return false;
  }
  SDL_GL_MakeCurrent(g_dialog->window, g_dialog->gl);
  SDL_GL_SetSwapInterval(0);
  IMGUI_CHECKVERSION();
  g_dialog->imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(g_dialog->imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no settings file in the game folder
  io.LogFilename = nullptr;
  io.ConfigInputTextCursorBlink = false;  // nothing to redraw while nobody acts
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // the game's show counter rules the cursor
  SetStyle();
  if (!LoadFace(form) || !ImGui_ImplSDL2_InitForOpenGL(g_dialog->window, g_dialog->gl) || !ImGui_ImplOpenGL2_Init()) {
    Destroy();
    return false;
  }
  // Dialog units from the face: a quarter of the average letter width, an eighth of its height.
  ImFont* face = io.Fonts->Fonts.Size > 0 && io.Fonts->Build() ? io.Fonts->Fonts[0] : nullptr;
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const float average = face ? face->CalcTextSizeA(face->FontSize, 1e6f, 0, letters).x / 52 : 0;
  g_dialog->unitX = (average + 0.5f > 1 ? static_cast<float>(static_cast<int>(average + 0.5f)) : 6.0f) / 4;
  g_dialog->unitY = kFacePixels / 8;
  g_dialog->edits.resize(form.controls.size());
  for (size_t i = 0; i < form.controls.size(); ++i)
    if (form.controls[i].kind == ControlKind::Edit) ShowEditValue(i, form.controls[i].value);
  SDL_SetWindowSize(g_dialog->window, static_cast<int>(form.width * g_dialog->unitX + 0.5f),
                    static_cast<int>(form.height * g_dialog->unitY + 0.5f));
  SDL_SetWindowPosition(g_dialog->window, form.x, form.y);
  SDL_ShowWindow(g_dialog->window);
  SDL_RaiseWindow(g_dialog->window);
  g_dialog->owed = kSettleFrames;
  QueueInput();
  return true;
}

void SdlBackend::DialogControlChanged(int index) {
  const DialogForm* form = OpenForm();
  if (!g_dialog || !form || index < 0 || static_cast<size_t>(index) >= form->controls.size()) return;
  if (form->controls[static_cast<size_t>(index)].kind == ControlKind::Edit)
    ShowEditValue(static_cast<size_t>(index), form->controls[static_cast<size_t>(index)].value);
  if (g_dialog->owed == 0) g_dialog->owed = 1;
}

void SdlBackend::DialogInput() {
  if (!g_dialog) return;
  g_dialog->inputQueued = false;
  ImGui::SetCurrentContext(g_dialog->imgui);
  FeedEvents();
  const uint32_t now = TimeMs();
  if (g_dialog->owed > 0 && now - g_dialog->lastFrame >= kFrameMs) DrawFrame(now);
}

void SdlBackend::CloseDialog() { Destroy(); }

}  // namespace platform::detail
