// The services that the spells, techniques, menus and front end rely on: each named with its
// signature, so that a missing or re-signed service breaks the build, and contract tests of the
// behaviour their callers count on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

#include "battle/combat_fx.h"
#include "battle/damage.h"
#include "battle/hit_sequences.h"
#include "battle/monster_actions.h"
#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/weapon_attack.h"
#include "engine/music_window.h"
#include "platform/headless/headless.h"
#include "tests/support/temp_folder.h"
#include "battle/tactical_frame.h"
#include "battle/tactical_input.h"
#include "battle/tactical_scenes.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/blit_scaled.h"
#include "engine/blit_surface.h"
#include "engine/bmp.h"
#include "engine/color_cycle.h"
#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/draw_image.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/shell.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "engine/text.h"
#include "engine/utils.h"
#include "engine/window_box.h"
#include "game/actors.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/ev_game_commands.h"
#include "game/event_ops.h"
#include "game/experience.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/message.h"
#include "game/party.h"
#include "game/save.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "game/stats.h"
#include "game/status.h"
#include "game/transitions.h"
#include "magic/screen_tint.h"
#include "maps/actor_graphics.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "maps/minimap.h"
#include "maps/trap_effects.h"
#include "maps/weather.h"
#include "techniques/monster_tech.h"

namespace kt {
namespace {

// A pointer of exactly the service's type: any other parameter or return type does not convert.
#define KT_SERVICE(name, ...) [[maybe_unused]] constexpr std::add_pointer_t<__VA_ARGS__> kService##name = &name

// The engine library.
KT_SERVICE(LoadPackBmp, int (const char *, const char *, ImageRecord *));
// The loaders here share one type, so the check pins a name and its signature but can't tell one
// loader from another. Swapping two of them at a call site would still compile; only the names
// keep them apart.
KT_SERVICE(LoadPackImage, int (const char *, const char *, ImageRecord *));
KT_SERVICE(LoadPackImage16, int (const char *, const char *, ImageRecord *));
KT_SERVICE(AllocImage16, void (int32_t, int32_t, ImageRecord *));
KT_SERVICE(FreeImage, void (ImageRecord *));
// The buffer pair takes the address of the caller's pointer instead of the pointer itself, which
// lets the callee change that pointer. A version taking a plain uint16_t * is a different type and
// fails here.
KT_SERVICE(AllocBuffer16, void (uint16_t **, int, int, uint16_t));
KT_SERVICE(FreeBuffer16, void (uint16_t **));
KT_SERVICE(LockSurface, int (Surface *, SurfaceDesc *));
KT_SERVICE(LockSurface2, int (Surface *, SurfaceDesc *, uint32_t));
KT_SERVICE(UnlockSurface, int (Surface *));
KT_SERVICE(BltFastClipped, int (Surface *, int, int, int, int, Surface *, int, int, int, const Rect *));
KT_SERVICE(PresentFrame, int (void *, Surface *));
// BlitKey has its own place in the parameter list and is part of the function type, so turning it
// into a plain int would break this line even if calls still compiled. The trailing const Rect *
// lets the callee read the clip rectangle but not change it through that pointer.
KT_SERVICE(BlitIndexed, int (uint16_t *, int, int, int, int, int, int, const uint8_t *, int, int, int, const uint16_t *, BlitKey, const Rect *));
KT_SERVICE(BlitIndexedAdd, int (uint16_t *, int, int, int, int, int, int, const uint8_t *, int, int, int, const uint16_t *, BlitKey, const Rect *));
KT_SERVICE(BlitIndexedScaled, int (uint16_t *, int, int, int, int, int, int, const uint8_t *, int, int, int, int, int, const uint16_t *, BlitKey, const Rect *));
KT_SERVICE(BlitSilhouette, int (uint16_t *, int, int, int, int, int, int, const uint8_t *, int, int, int, uint16_t, const Rect *));
// The surface form takes two ints fewer before the source pixels than the raw-memory form: four
// after the Surface *, against six after the uint16_t *. An argument list can therefore not be
// moved from one form to the other by changing only its first argument.
KT_SERVICE(SurfBlitIndexed, int (Surface *, int, int, int, int, const uint8_t *, int, int, int, const uint16_t *, BlitKey, const Rect *));
KT_SERVICE(SurfBlitIndexedAdd, int (Surface *, int, int, int, int, const uint8_t *, int, int, int, const uint16_t *, BlitKey, const Rect *));
KT_SERVICE(Blit16Keyed, int (uint16_t *, int, int, int, int, int, int, const uint16_t *, int, int, int, BlitKey));
KT_SERVICE(Blit16Half, int (uint16_t *, int, int, int, int, int, int, const uint16_t *, int, int, int, BlitKey));
KT_SERVICE(MixImages16, void (uint16_t *, int, int, int, int, int, const uint16_t *, int, int, int, const uint16_t *, int, int, int, int));
KT_SERVICE(DrawImage, void (ImageRecord *, int, int, const ImageRecord *, int, int, int, int, BlitKey, int, int, const Rect *));
KT_SERVICE(DrawImage16, void (ImageRecord *, int, int, const ImageRecord *, int, int, int, int, BlitKey, int, int, const Rect *));
KT_SERVICE(DrawImageAlpha, void (ImageRecord *, int, int, const ImageRecord *, int, int, int, int, BlitKey, int));
KT_SERVICE(DrawImageScaled, void (ImageRecord *, int, int, int, int, const ImageRecord *, int, int, int, int, BlitKey, int, int, const Rect *));
KT_SERVICE(DrawImageToScreen, void (uint16_t *, int, int, const ImageRecord *, int, int, int, int, BlitKey, int, int, const Rect *));
KT_SERVICE(DrawImage16ToScreen, void (uint16_t *, int, int, const ImageRecord *, int, int, int, int, BlitKey, int, int, const Rect *));
KT_SERVICE(DrawImageScaledToScreen, void (uint16_t *, int, int, int, int, const ImageRecord *, int, int, int, int, BlitKey, int, int, const Rect *));
KT_SERVICE(DrawImageScaledRgbToScreen, void (uint16_t *, int, int, int, int, const ImageRecord *, int, int, int, int, BlitKey, int, int, int, int, const Rect *));
KT_SERVICE(DrawImageAlphaToScreen, void (uint16_t *, int, int, const ImageRecord *, int, int, int, int, BlitKey, int));
KT_SERVICE(DrawImageAlphaRgbToScreen, void (uint16_t *, int, int, const ImageRecord *, int, int, int, int, BlitKey, int, int, int, int));
KT_SERVICE(DrawScreenToImage16, void (ImageRecord *, int, int, const uint16_t *, int, int, int, int, BlitKey, int, int, const Rect *));
// The first six parameters point to non-const ints, so the callee can write adjusted values back
// into the caller's variables. Pass copies if the unclipped values are still needed after the
// call.
KT_SERVICE(ClipImageRect, int (int *, int *, int *, int *, int *, int *, int, int, int, int));
KT_SERVICE(ScaleRectAbout, void (int, int, int *, int *, int *, int *, int));
KT_SERVICE(FillRectMem, int (uint16_t *, int, int, int, int, int, int, uint16_t));
KT_SERVICE(FillImageRect, void (ImageRecord *, int, int, int, int, uint16_t, int, int, const Rect *));
KT_SERVICE(FillScreenRect, void (uint16_t *, int, int, int, int, uint16_t, int, int, const Rect *));
KT_SERVICE(FillGradient, int (uint16_t *, int, int, int, int, int, int, int, int, int, int, int, int));
KT_SERVICE(FillGradientHalf, int (uint16_t *, int, int, int, int, int, int, int, int, int, int, int, int));
KT_SERVICE(ToneRect, int (uint16_t *, int, int, int, int, int, int, uint8_t, uint8_t, uint8_t));
KT_SERVICE(DrawLineMem, void (uint16_t *, int, int, int, int, int, int, uint16_t));
KT_SERVICE(DrawLineAdd, void (uint16_t *, int, int, int, int, int, int, uint16_t));
KT_SERVICE(DrawLineSub, void (uint16_t *, int, int, int, int, int, int, uint16_t));
KT_SERVICE(DrawGradientLine, void (uint16_t *, int, int, int, int, int, int, int, int, int, int, int, int));
KT_SERVICE(DrawRainbowFrame, void (ImageRecord *, int, int, int, int, int, int));
KT_SERVICE(DrawRainbowFrameToScreen, void (uint16_t *, int, int, int, int, int, int));
KT_SERVICE(DrawWindowBox, void (ImageRecord *, int, int, int, int, const ImageRecord *, int, int, int, int, int, int, int));
KT_SERVICE(MakeTonedPalette, void (uint16_t *, const uint16_t *, uint8_t, uint8_t, uint8_t));
KT_SERVICE(MakeGreyPalette, void (uint16_t *, const uint16_t *, int));
KT_SERVICE(MakeInvertedPalette, void (uint16_t *, const uint16_t *));
KT_SERVICE(ToneColorToRgb, void (uint8_t *, uint16_t, uint8_t, uint8_t, uint8_t));
KT_SERVICE(LoadDigitFont, int ());
KT_SERVICE(FreeDigitFont, void ());
KT_SERVICE(SetNumberStyle, void (int, int, int, int));
KT_SERVICE(SetNumberLayout, void (int, int, int));
KT_SERVICE(DrawNumber, void (ImageRecord *, int, int, int, int));
KT_SERVICE(FormatWideNumber, void (int, int, char *));
KT_SERVICE(SetFontColors, void (int, const FontContext *));
KT_SERVICE(SetFontColor, int (int, uint16_t));
KT_SERVICE(SetFontGradient, int (int, uint16_t));
KT_SERVICE(ClearFontFlags, void (int, uint32_t));
KT_SERVICE(FreeFont, void (int));
// The ellipsis is part of the type, so a version that takes a finished string or a va_list does
// not match. The values passed after the format string get no check from this table: they must fit
// the format at each call.
KT_SERVICE(DrawFontText, void (uint16_t *, int, int, int, int, int, const char *, ...));
KT_SERVICE(DrawFontTextSurface, void (Surface *, int, int, int, const char *, ...));
KT_SERVICE(SPR_DrawSmallText, void (uint16_t *, int, int, int, int, const char *, ...));
KT_SERVICE(SPR_DrawSmallTextColor, void (uint16_t *, int, int, int, int, uint16_t, const char *, ...));
KT_SERVICE(SPR_SetSpriteSurface, void (Surface *));
KT_SERVICE(SPR_DrawSprites, void ());
KT_SERVICE(SPR_SetScreenBright2, void (int, int, int));
KT_SERVICE(SPR_GetScreenBright, void (int *, int *, int *));
KT_SERVICE(SPR_LoadMsa, int (const char *, const char *, int, int, int));
KT_SERVICE(SPR_FreeMsa, void (int, int));
KT_SERVICE(SPR_SetSpriteAnime, void (int, int, int, int, int));
KT_SERVICE(SPR_SetSpriteAnime2, void (int, int, int, int, int, int));
KT_SERVICE(SPR_DeleteSpriteAnime, void (int));
KT_SERVICE(SPR_ChangeSpriteAnime, void (int, int, int, int));
KT_SERVICE(SPR_ChangeSpriteAnime2, void (int, int, int, int, int));
KT_SERVICE(SPR_SetSpriteAnimePos, void (int, int, int, int));
KT_SERVICE(SPR_GetSpriteAnime, void (int, int *, int *, int *));
KT_SERVICE(SPR_GetSpriteAnime2, void (int, int *, int *, int *, int *));
KT_SERVICE(SPR_SetSpriteAnimeNo, void (int, int, int));
KT_SERVICE(SPR_SetSpriteAnimeData, void (int, int));
KT_SERVICE(SPR_CopySpriteAnime, void (int, int));
KT_SERVICE(SPR_SetSpriteAnimeFlags, void (int, int));
KT_SERVICE(SPR_GetSpriteAnimeFlags, void (int, int *));
KT_SERVICE(SPR_IsSpriteAnimeFinished, int (int));
KT_SERVICE(SPR_SetSpriteAnimeLayer, void (int, int));
KT_SERVICE(SPR_SetSpriteAnimePri, void (int, int));
KT_SERVICE(SPR_SetSpriteAnimeMode, void (int, int));
KT_SERVICE(SPR_SetSpriteAnimeScale, void (int, int, int));
KT_SERVICE(SPR_SetSpriteAnimeDisp, void (int, int));
KT_SERVICE(SPR_SetSpriteAnimeBright, void (int, int));
KT_SERVICE(SPR_SetSpriteAnimeBright2, void (int, int, int, int));
KT_SERVICE(SPR_GetSpriteAnimeTag, int (int));
KT_SERVICE(SPR_GetAnimeLength, int (int, int));
KT_SERVICE(SPR_GetSpriteAnimePartCount, int (int));
KT_SERVICE(SPR_GetSpriteAnimeSpriteId, int (int, int));
KT_SERVICE(SPR_GetAnimeCommandGraphic, int (int, int, int, int));
KT_SERVICE(SPR_GetGraphic, void (Graphic *, int));
KT_SERVICE(SPR_DrawSpriteAnimeNow, void (int));
KT_SERVICE(LoadSoundSlot, int (int, const char *));
KT_SERVICE(PlaySoundSlot, int (int, int));
KT_SERVICE(StopSoundSlot, int (int));
KT_SERVICE(FreeSoundSlot, void (int));
KT_SERVICE(IsSoundSlotPlaying, int (int));
KT_SERVICE(SetColorCycleRange, void (int, int, int));
// The last parameter is a non-const uint16_t *, unlike the const palettes of the blits above, so a
// const colour table can't be passed here without a cast.
KT_SERVICE(SetColorCycle, void (int, int, int, uint16_t *));
KT_SERVICE(SwapColorCycleMode, uint32_t (int, int));
KT_SERVICE(ClearColorCycles, void ());
KT_SERVICE(SnapshotKeyboard, void ());
KT_SERVICE(ReadKeyboardHeld, void (InputRecord *));
KT_SERVICE(ReadKeyboardPressed, void (InputRecord *));
KT_SERVICE(ReadPadHeld, int (InputRecord *));
KT_SERVICE(ReadPadPressed, int (InputRecord *));
KT_SERVICE(PollMouse, int ());
KT_SERVICE(UpdateMouseState, void ());
KT_SERVICE(SetKeyConfig, void (int));
KT_SERVICE(GetMousePos, void (int16_t *, int16_t *));
KT_SERVICE(GetLastMousePos, void (int16_t *, int16_t *));
// Return types are compared exactly too. Changing this uint32_t to int would pass unnoticed at
// many call sites but not here.
KT_SERVICE(GetMouseButton, uint32_t (int));
KT_SERVICE(IsMouseButtonOnScreen, uint32_t (int));
KT_SERVICE(SetCursorPosClient, void (int, int));
KT_SERVICE(MoveCursorToRegion, void (int, int));
KT_SERVICE(SetMouseRegion, void (int, int, int, int, int, int, int));
KT_SERVICE(ClearMouseRegionPage, void (int));
KT_SERVICE(SetMouseRegionPage, void (int));
KT_SERVICE(GetMouseRegion, int (int, int, int *, int *, int *, int *));
KT_SERVICE(GetMouseRegionId, int (int, int));
KT_SERVICE(GetHoverRegion, int (int));
KT_SERVICE(GetHoverGridCell, int (int *, int *, int, int, int, int, int, int, int, int));
KT_SERVICE(LoadCursorPicture, int (const char *, const char *));
KT_SERVICE(FreeCursorPicture, void ());
// The shape table is a pointer to rows of exactly four int32_t. A two-dimensional array with four
// columns decays to it, while one with three or five columns is rejected, so the row width can't
// drift between the table and its reader.
KT_SERVICE(DefineCursorShape, void (int, int, int, int, const int32_t (*)[4], int));
KT_SERVICE(SelectCursorShape, int (int));
KT_SERVICE(SetCursorVisible, void (uint32_t));
KT_SERVICE(SetCursorClipRect, void (int, int, int, int));
KT_SERVICE(DrawCursor, void (Surface *));
KT_SERVICE(Clamp, int (int, int, int));
KT_SERVICE(WrapMod, int (int, int));
KT_SERVICE(DebugPrint, void (const char *, ...));
KT_SERVICE(DebugPrintWnd, void (void *, const char *, ...));
KT_SERVICE(ErrorPrint, void (const char *, ...));

// The game core and the story engine.
KT_SERVICE(GetStatus, int (int, int, int));
// Default arguments are not part of a function type. If a service has them, calls that leave
// arguments out rest on the header alone, and this table will not notice when a default changes.
KT_SERVICE(SetStatus, void (int, int, int, int, int));
KT_SERVICE(ClearAllStatus, void (int, int));
KT_SERVICE(RefreshStatusIcons, void ());
KT_SERVICE(GetMaxHP, int (int));
KT_SERVICE(GetMaxMP, int (int));
KT_SERVICE(GetStrength, int (int));
KT_SERVICE(GetDurability, int (int));
KT_SERVICE(GetMagicPower, int (int));
KT_SERVICE(GetMaxHPForClass, int (int, int));
KT_SERVICE(GetMaxMPForClass, int (int, int));
KT_SERVICE(GetStrengthForClass, int (int, int));
KT_SERVICE(GetDurabilityForClass, int (int, int));
KT_SERVICE(GetMagicPowerForClass, int (int, int));
KT_SERVICE(GetAttack, int (int));
KT_SERVICE(GetDefence, int (int));
KT_SERVICE(GetMagic, int (int));
// The three calculations with extra arguments share one shape, four ints in and one int out. The
// order of those ints is invisible to the type, so exchanging two parameters in a definition needs
// a check of its callers by hand.
KT_SERVICE(GetAttackWith, int (int, int, int, int));
KT_SERVICE(GetDefenceWith, int (int, int, int, int));
KT_SERVICE(GetMagicWith, int (int, int, int, int));
KT_SERVICE(GetExpToNextLevel, int (int));
KT_SERVICE(RaiseTension, void (int, int));
KT_SERVICE(ShareExp, int (int));
KT_SERVICE(CheckLevelUps, int (int *));
KT_SERVICE(GainClassExp, int (int));
KT_SERVICE(DamageFieldMember, int (int, int));
KT_SERVICE(SpendMP, int (int, int));
KT_SERVICE(DrainFieldMemberMP, int (int, int));
KT_SERVICE(DrainRosterMemberMP, int (int, int));
KT_SERVICE(HealFieldMemberHP, int (int, int));
KT_SERVICE(HealCharacterHP, int (int, int));
KT_SERVICE(HealFieldMemberMP, int (int, int));
KT_SERVICE(HealCharacterMP, int (int, int));
KT_SERVICE(ChangePartyStatus, void (int, int, int, int));
KT_SERVICE(SetMemberShadow, void (int, int));
KT_SERVICE(SetMonsterShadow, void (int, int));
KT_SERVICE(LoadMemberAnimeData, void (int, int));
KT_SERVICE(LoadCharacterPoseAnime, void (int, int));
KT_SERVICE(AddCharacter, void (int, int));
KT_SERVICE(FindRosterSlot, int (int));
KT_SERVICE(JoinFieldParty, int (int));
KT_SERVICE(JoinFieldPartyAt, int (int, int, int, int));
KT_SERVICE(LeaveFieldParty, int (int));
KT_SERVICE(RefreshFieldParty, void ());
KT_SERVICE(LineUpParty, void ());
KT_SERVICE(LearnSpell, int (int, int));
KT_SERVICE(LearnTech, int (int, int));
KT_SERVICE(GetItemData, void (int, ItemRecord *));
KT_SERVICE(GetItemType, uint32_t (int));
KT_SERVICE(GetItemMenuFlag, uint32_t (int));
KT_SERVICE(GetBagSize, int (int));
KT_SERVICE(GetBagItemData, int (int, int, ItemRecord *));
KT_SERVICE(GetBagStackCount, int (int, int));
KT_SERVICE(CountItem, int (int, int));
KT_SERVICE(AddItem, int (int, int, int, int));
KT_SERVICE(RemoveItem, int (int, int, int, int));
KT_SERVICE(SwapBagStacks, void (int, int));
KT_SERVICE(CanEquipItem, int (int, int));
KT_SERVICE(EquipItem, int (int, int));
KT_SERVICE(FindForgedItem, int (int));
KT_SERVICE(GetForgeLevel, int (int));
KT_SERVICE(AddForgeLevel, void (int, int));
KT_SERVICE(GetForgeAttribute, int (int));
KT_SERVICE(SetForgeAttribute, void (int, int));
KT_SERVICE(FormatForgedItemName, void (char *, int));
KT_SERVICE(GetForgedItemName, const char *(int));
// The balance is read as an unsigned 32-bit value, but the calls that change it take an int. An
// amount above 2147483647 can't be passed in one call, although the returned type could hold it.
KT_SERVICE(GetMoney, uint32_t ());
KT_SERVICE(SubMoney, int (int, int));
KT_SERVICE(AddMoney, int (int, int));
KT_SERVICE(GetBankBalance, uint32_t ());
// The same mix as for the money: an int goes in and an unsigned 32-bit value comes out. Storing
// the result in an int would turn a value above 2147483647 negative.
KT_SERVICE(AddBankBalance, uint32_t (int));
KT_SERVICE(PlaySe, int (const char *));
KT_SERVICE(PlaySeChannel, int (int, const char *, int));
KT_SERVICE(StopSeChannel, void (int));
KT_SERVICE(IsSeChannelPlaying, int (int));
KT_SERVICE(EvStopSeChannel, void (int));
KT_SERVICE(PlayBgm, void (int, int, int, int));
KT_SERVICE(FadeBgm, void (int, int));
KT_SERVICE(StopBgm, void ());
KT_SERVICE(EvStopBgm, void ());
KT_SERVICE(EvFadeBgm, void (int, int));
KT_SERVICE(TickSoundFades, void ());
KT_SERVICE(EndsWithVowel, int (const char *));
KT_SERVICE(SetTextColour, void (int));
KT_SERVICE(GetTextColour, int ());
KT_SERVICE(DrawTaggedText, void (uint16_t *, int, int, int, int, const char *, int));
KT_SERVICE(DrawTaggedTextFit, void (uint16_t *, int, int, int, int, const char *));
KT_SERVICE(ShowPopup, void (int, int, int, int, int, int, int, int, const char *));
KT_SERVICE(IsPopupReady, int ());
KT_SERVICE(HidePopup, void ());
KT_SERVICE(ReadSaveHeaders, void ());
// The buffer is followed by its capacity as a size_t, so callers can pass sizeof of a char array
// directly. That works only where the array itself is visible: on a char * parameter, sizeof gives
// the size of the pointer.
KT_SERVICE(GetSlotTitle, int (int, char *, size_t));
KT_SERVICE(GetSlotPlace, int (int, char *, size_t));
KT_SERVICE(SaveGame, int (int));
KT_SERVICE(LoadGame, int (int));
KT_SERVICE(ResetGameState, int ());
KT_SERVICE(ResetHouseRooms, void (int));
KT_SERVICE(UpdatePlayTime, void ());
KT_SERVICE(GetPlayTime, uint32_t ());
KT_SERVICE(GetGameMode, uint32_t ());
KT_SERVICE(RunGameMode, void ());
KT_SERVICE(VisitFacility, int (int, int));
KT_SERVICE(PlaySlots, int (int, int));
KT_SERVICE(RaceLineUp, void ());
KT_SERVICE(RaceResult, void ());

// The maps.
KT_SERVICE(SetFieldFrameRate, void (int));
KT_SERVICE(ApplySettings, void ());
KT_SERVICE(CreateWindowPanel, void (ImageRecord *, int, int, int, int, const ImageRecord *, int));
KT_SERVICE(IsDecidePressed, int ());
KT_SERVICE(IsCancelPressed, int ());
KT_SERVICE(IsAnyButtonPressed, int ());
KT_SERVICE(SetLifeBarsVisible, void (int));
KT_SERVICE(SetFieldSubState, void (int));
KT_SERVICE(UpdateKeyRepeat, void ());
KT_SERVICE(LoadWindowSkin, void ());
KT_SERVICE(FreeWindowSkin, void ());
KT_SERVICE(InitFieldMode, void ());
KT_SERVICE(EndFieldMode, int32_t ());
KT_SERVICE(FieldFrame, int32_t ());
KT_SERVICE(DrawFieldFrame, void ());
KT_SERVICE(SetupPartyFieldUnits, void ());
KT_SERVICE(FadeToColour, void (int, int, int, int));
KT_SERVICE(ResetMapActors, void ());
KT_SERVICE(SetReductionMapFlags, void (int, int));
KT_SERVICE(StartWeather, void (int));
KT_SERVICE(UpdateWeather, void ());
// The two conversions have the same type and opposite directions, so using one for the other
// compiles without complaint. Both hand their results back through the last two pointers.
KT_SERVICE(TileToScreen, void (int, int, int *, int *));
KT_SERVICE(ScreenToTile, void (int, int, int *, int *));
KT_SERVICE(DrawSpriteOccluded, int (int, int, int, int, int, int));
KT_SERVICE(BuildDrawList, void ());
KT_SERVICE(ClearDrawList, void ());
KT_SERVICE(PresentMapView, void (Surface *));
KT_SERVICE(RequestCameraScroll, void (int, int));
KT_SERVICE(IsCameraScrolling, int ());
// The unsigned byte matters for values with the top bit set: 0x80 widens to 128, and a signed byte
// would widen to -128. The wall test further down compares such a value with a plain int.
KT_SERVICE(GetMapAttr, uint8_t (int, int));
KT_SERVICE(GetMapWallAttr, uint8_t (int, int));
KT_SERVICE(SetChestSpritesVisible, void (int, int));
KT_SERVICE(SetTrapSpritesVisible, void (int, int));
KT_SERVICE(EnableDamageFloors, void (int));
KT_SERVICE(SetMapTint, void (int, int, int));
KT_SERVICE(GetMapTint, void (int *, int *, int *));
KT_SERVICE(SetSceneTint, void (int, int, int));
KT_SERVICE(TintMapObjectSprites, void (int, int, int));

// The tactical battle.
KT_SERVICE(IsEventBattle, int ());
KT_SERVICE(IsMonsterRace, int ());
KT_SERVICE(GetCharScreenPos, void (int, int *, int *));
KT_SERVICE(GetMemberCell, int (int, int *, int *));
KT_SERVICE(FindMemberAt, int (int, int));
// Members are looked up by cell with two ints, while FindMonsterAtCell further down needs three.
// The two searches can't be swapped through one function pointer type.
KT_SERVICE(FindMemberAtCell, int (int, int));
KT_SERVICE(GetActingMember, int ());
KT_SERVICE(SetActingMember, int (int));
KT_SERVICE(SetSceneState, int (int));
KT_SERVICE(GetSceneState, int ());
KT_SERVICE(RunFacilityScene, void ());
KT_SERVICE(EndPartyPhase, void ());
KT_SERVICE(SetDisplayMode, void (int));
KT_SERVICE(GetDisplayMode, int ());
KT_SERVICE(SetViewZoom, void (int));
KT_SERVICE(SetViewZoomRect, void (int, int, int, int, int, int, int, int));
KT_SERVICE(SetBackBufferMode, void (int));
KT_SERVICE(SetPartySpritesVisible, void (int, int));
KT_SERVICE(UpdateDisplayMode, void ());
KT_SERVICE(DrawByDisplayMode, void ());
// The source record comes by value and the result goes out through a pointer. The callee therefore
// works from its own copy, and passing the same record as source and target can't overwrite input
// that is still to be read.
KT_SERVICE(RemapPadButtons, void (InputRecord, InputRecord *));
KT_SERVICE(PadFieldControl, void ());
KT_SERVICE(SetupDungeonMode, void ());
KT_SERVICE(EndMonsterRace, void ());
KT_SERVICE(GameOver, void ());
KT_SERVICE(ReturnToTitle, void ());
KT_SERVICE(FieldExecute, void ());

// The screen tint that the tactical frame applies, under both of its names.
KT_SERVICE(SetTint, void (int, int, int));
// Both names must keep the same three-int signature. A caller can then use either name without
// changing its arguments.
KT_SERVICE(SetScreenTint, void (int, int, int));
KT_SERVICE(GetScreenTint, void (int *, int *, int *));
KT_SERVICE(ApplyScreenTint, void ());
KT_SERVICE(SaveTintBase, void ());
KT_SERVICE(SaveScreenTintBase, void ());
KT_SERVICE(RestoreTintBase, void ());
KT_SERVICE(RestoreScreenTintBase, void ());

// Records and tables.
static_assert(std::is_same_v<decltype(PixelFormat), PixelFormatRecord>);
// On a bare variable name decltype gives the declared type, with const and array bounds kept. The
// assertions in this block therefore fail when a table changes its length, its element type or its
// constness, even if the code that indexes it would still compile.
static_assert(std::is_same_v<decltype(BackBuffer), Surface*>);
static_assert(std::is_same_v<decltype(VideoWorkSurface), Surface*>);
static_assert(std::is_same_v<decltype(SystemWorkSurface), Surface*>);
static_assert(std::is_same_v<decltype(SineTable), const int16_t[320]>);
static_assert(std::is_same_v<decltype(GraphicTable), Graphic[6144]>);
// The record is 34 four-byte units, 136 bytes in all. The size says nothing about the order of the
// fields, so two of equal width could change places without failing here.
static_assert(sizeof(InputRecord) == 34 * 4);
static_assert(std::is_same_v<decltype(KeyPresets), const uint32_t[3][18][2]>);
// One preset is 18 rows of two 32-bit values: 18 * 2 * 4 = 144 bytes. Code that copies a preset as
// a block of bytes can rely on that number, and the whole table is 3 * 144 = 432 bytes.
static_assert(sizeof(KeyPresets[0]) == 144);
static_assert(std::is_same_v<decltype(MouseRegions), MouseRegion[48][64]>);
static_assert(std::is_same_v<decltype(DebugMode), uint32_t>);
static_assert(std::is_same_v<decltype(ScreenBright), uint8_t[3]>);
static_assert(std::is_same_v<decltype(CharacterTable), CharacterRecord[72]>);
static_assert(std::is_same_v<decltype(Roster), RosterSlot[8]>);
// The field party has three places against eight in the roster, so an index that is valid for one
// is not automatically valid for the other. Convert between them through the stored slot numbers.
static_assert(std::is_same_v<decltype(FieldParty), FieldPartySlot[3]>);
static_assert(std::is_same_v<decltype(MagicLearnTable), LearnEntry[8][48]>);
static_assert(std::is_same_v<decltype(TechLearnTable), LearnEntry[8][128]>);
// Three bytes means that the entry has no padding, so entries follow each other at a stride of 3.
// A row of 48 spell entries takes 144 bytes and a row of 128 technique entries takes 384.
static_assert(sizeof(LearnEntry) == 3);
static_assert(std::is_same_v<decltype(ItemBag), ItemBagRecord[2]>);
static_assert(std::is_same_v<decltype(ForgedItemTable), ForgedItem[10]>);
static_assert(std::is_same_v<decltype(ScenarioVars), uint32_t[256]>);
static_assert(std::is_same_v<decltype(TransitionRequest), TransitionRecord>);
static_assert(std::is_same_v<decltype(SettingsBlock), SettingsBlockRecord>);
static_assert(std::is_same_v<decltype(SaveHeaderTable), SaveHeader[10]>);
static_assert(std::is_same_v<decltype(BankBalance), uint32_t>);
static_assert(std::is_same_v<decltype(DungeonView), DungeonViewRecord>);
static_assert(std::is_same_v<decltype(DebugPanels), DebugPanelRecord[6]>);
static_assert(sizeof(ItemRecord) == 260);
static_assert(sizeof(StatBlock) == 40);
// Naming a non-static member without an object is allowed here because decltype does not evaluate
// it. Together with the matching line for MonsterRecord, this keeps characters and monsters on the
// same StatBlock, so code that takes one can serve both.
static_assert(std::is_same_v<decltype(CharacterRecord::stats), StatBlock>);
static_assert(std::is_same_v<decltype(CharInitTable), CharInitRecord[8]>);
static_assert(std::is_same_v<decltype(Monsters), MonsterRecord[32]>);
static_assert(std::is_same_v<decltype(MonsterRecord::stats), StatBlock>);
static_assert(std::is_same_v<decltype(KindMonsterData), MonsterData[5]>);
// With 92 bytes for each record, the five entries of KindMonsterData take 460 bytes. A new field,
// or a change in alignment, shows up here before it can shift data that is read by size.
static_assert(sizeof(MonsterData) == 92);
static_assert(std::is_same_v<decltype(MonsterSegments), MonsterSegment[32]>);
static_assert(std::is_same_v<HitCode, uint16_t>);
// The call sits inside decltype, so nothing is decoded: only the declared type of the type field
// is checked, not its value for 0x1000. The braces also refuse a constant that doesn't fit in
// HitCode's 16 bits.
static_assert(std::is_same_v<decltype(DecodeHitCode(HitCode{0x1000}).type), int>);
// The numbers are pinned as well as the names, so inserting or reordering an enumerator fails
// here. Comparing with 0 and 1 also needs values that convert to int, which a scoped enumeration
// would not give.
static_assert(std::is_enum_v<CombatSide> && kSideMember == 0 && kSideMonster == 1);
static_assert(kSideMemberOnMember == 2 && kSideMonsterOnMonster == 3);

// The music window.
KT_SERVICE(PlayMusic, void (int, int));
KT_SERVICE(StopMusic, void ());
KT_SERVICE(FadeMusic, void (int, int));
// Here the command and its parameter block have types of their own, MciCommand and MciParameters,
// between plain numbers. Replacing either with a bare integer or a void * would change the
// signature and fail.
KT_SERVICE(SendMciCommand, uint32_t (int, MciCommand, uint32_t, MciParameters *));

// The monsters.
KT_SERVICE(GetMonsterCount, int ());
KT_SERVICE(GetMaxMonsters, int ());
KT_SERVICE(IsBossBattle, int ());
KT_SERVICE(GetMonsterNo, int (int));
KT_SERVICE(GetKindMonsterNo, int (int));
KT_SERVICE(FindKindSlot, int (int));
KT_SERVICE(HurtMonsterFrom, int (int, int, int));
KT_SERVICE(RegisterMonster, int (int, int, int, int));
KT_SERVICE(SummonMonsterNear, int (int, int));
KT_SERVICE(RemoveMonster, void (int));
KT_SERVICE(SetMonsterAllied, void (int, int));
KT_SERVICE(SetMonsterBright, void (int, int));
KT_SERVICE(SetMonsterVisible, void (int, int));
KT_SERVICE(FreeMonsterSystem, void ());
KT_SERVICE(RunMonsterActions, void ());
KT_SERVICE(StepMonsterMove, int (int));
// The runners that take one int and return one int can stand in the same dispatch table. The two
// MonsterTechSeqPlain services below take and return nothing, so they can't be put in it without a
// wrapper.
KT_SERVICE(RunMonsterExecution, int (int));
KT_SERVICE(RunMonsterTechKind0, int (int));
KT_SERVICE(RunMonsterAttack, int (int));
KT_SERVICE(RunMonsterRangedTech, int (int));
KT_SERVICE(RunMonsterTechKind7, int (int));
KT_SERVICE(ThinkMonsterCommon, int (int, int));
KT_SERVICE(MonsterTechSeqPlain, void ());
KT_SERVICE(MonsterTechSeqPlain2, void ());
KT_SERVICE(RunMonsterTechKind8, int (int));
KT_SERVICE(ShowMonsterTechName, int (int));
KT_SERVICE(GetRunningActionNo, int (int));
KT_SERVICE(CheckCounterStance, int (int, int, int));
KT_SERVICE(LoadActionParts, void (int));
KT_SERVICE(LoadMonsterTechAnimation, void (int));
KT_SERVICE(FollowMonsterWithCamera, void (int));
KT_SERVICE(HealMonster, int (int, int));
KT_SERVICE(GetMonsterScreenPos, void (int, int *, int *));
KT_SERVICE(FindMonsterAt, int (int, int));
KT_SERVICE(FindMonsterAtCell, int (int, int, int));

// Combat.
KT_SERVICE(ResetCombat, void ());
KT_SERVICE(BeginHitSequence, void (int, int));
KT_SERVICE(SpawnHits, void (int, int));
KT_SERVICE(NextEffectFrame, int ());
KT_SERVICE(UpdateHitSequences, int ());
KT_SERVICE(UpdateAttack, int ());
KT_SERVICE(BeginAttack, void (int, int, int, int, int));
KT_SERVICE(AddNumberPopup, int (int, int, int, int));
KT_SERVICE(ClearNumberPopups, void ());
KT_SERVICE(UpdateDefeats, void ());
KT_SERVICE(DrawBattleNumber, void (Surface *, int, int, int, int));
KT_SERVICE(CalcDamage, int (int, int, int, int));
KT_SERVICE(CountAnimeHits, int (int, int));
KT_SERVICE(CountAnimeHitsPlayed, int (int, int, int));
// Damage to a monster and to a party member is applied through the same six-int signature. Neither
// a mix-up of the two calls nor a wrong argument order is caught by the type.
KT_SERVICE(DamageMonster, void (int, int, int, int, int, int));
KT_SERVICE(DamagePartyMember, void (int, int, int, int, int, int));
KT_SERVICE(DrawHitNumbers, void (Surface *));
KT_SERVICE(PlayHitEffect, void (int, int, int, int, int));
KT_SERVICE(SetAttackSpeed, void (int));
KT_SERVICE(GetEvadeState, int (int));
KT_SERVICE(SetPopupActive, void (int));
KT_SERVICE(EnableDefeats, void (int));
KT_SERVICE(SetDefeatRecording, void (int));
KT_SERVICE(IsPopupActive, int ());
KT_SERVICE(ResetDefeats, void ());
KT_SERVICE(IsDefeatActive, int ());
KT_SERVICE(ArePopupsFinished, int ());
KT_SERVICE(UpdateDefeatsNoReward, void ());

#undef KT_SERVICE

// Spells aim at cells computed from the caster's place, which may leave the map: those read as walls.
TEST(ServiceContract, WallTestsPassChestsTrapsAndOpenBitsAndBlockOutsideTheMap) {
  // The map is four cells wide and two high, stored row by row, so cell (x, y) is entry x + 4 * y:
  // (1, 1) is entry 5, which holds 0x41. The cells cover single bits, a combination with bit 0x01,
  // an empty cell and a combination without that bit.
  uint8_t attributes[8] = {0x40, 0x80, 0x02, 0x08, 0x01, 0x41, 0x00, 0x0A};
  // Both global records are copied by value before they are changed, because the map must not
  // outlive this test.
  const MapRecord savedMap = FloorMap;
  const MapSizeRecord savedSize = MapSize;
  // The global map now points into this function's stack. It has to be pointed back before the
  // test returns, or a later reader would follow a dangling pointer. The checks use EXPECT, which
  // carries on after a failure, so the restoring lines at the end are still reached.
  FloorMap.attributes = attributes;
  FloorMap.width = 4, FloorMap.height = 2, FloorMap.cells = 8;
  // The size is held in two records, and both get 4 by 2. If they disagreed, the limit for a
  // coordinate would depend on which record a function reads.
  MapSize = {4, 2};
  const struct {
    int x, y;
    // The attr value is the raw byte. The wall value is that whole byte when bit 0x01 is set and 0
    // otherwise: 0x41 gives 0x41, not 1, while 0x0A gives 0. Callers should test the result for
    // non-zero instead of comparing it with 1.
    int attr, wall;
  } cases[] = {{0, 0, 0x40, 0},  {1, 0, 0x80, 0},  {2, 0, 0x02, 0},  {3, 0, 0x08, 0},
               {0, 1, 0x01, 1},  {1, 1, 0x41, 0x41}, {2, 1, 0x00, 0}, {3, 1, 0x0A, 0},
               {-1, 0, 0x01, 1}, {4, 0, 0x01, 1},  {0, 2, 0x01, 1},  {0, -1, 0x01, 1},
               {-100000, 5, 0x01, 1}, {1 << 30, 1 << 30, 0x01, 1}};
  // The far coordinates show why the limits must be tested before the index is computed. For x = y
  // = 1 << 30 the product 4 * y is 4294967296, which overflows a 32-bit int, and (-100000, 5)
  // would give entry -99980.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(GetMapAttr(c.x, c.y), c.attr);
    EXPECT_EQ(GetMapWallAttr(c.x, c.y), c.wall);
  }
  FloorMap = savedMap;
  MapSize = savedSize;
}

// The menus hide the walking members with -1 and their own portraits with -3.
TEST(ServiceContract, PartySpriteCodesOfTheMenus) {
  // A built-in array can't be assigned as a whole, so the copy is a std::array and goes back with
  // std::copy at the end.
  const auto savedRoster = std::to_array(Roster);
  // This empties all eight slots: first field 0, a character number of all ones and field place
  // -1. Whatever an earlier test left in the roster can't add sprites to the result.
  for (RosterSlot& r : Roster) r = {0, 0xFFFFFFFFu, -1};
  Roster[0] = {1, 2, 0};  // character 2 leads
  Roster[1] = {1, 5, -1};  // character 5 stays off the field
  const int16_t savedSlot2 = CharacterTable[2].fieldSlot, savedSlot5 = CharacterTable[5].fieldSlot;
  // A character's field place is kept in the roster and in the character table, so the test writes
  // 0 and -1 in both. Setting only one would leave the two records contradicting each other.
  CharacterTable[2].fieldSlot = 0;
  CharacterTable[5].fieldSlot = -1;
  // The status icons are numbered by roster slot, 3 + slot, but the portraits by character,
  // kPortraitAnime + 2 and + 5. An index mistaken for the other kind would reach the wrong sprite.
  const int ids[] = {0, 3, 4, 139, 170, kPortraitAnime + 2, kPortraitAnime + 5};
  // Sets used as well as disp, so each listed entry stands for a sprite that exists and is
  // visible. A later 0 in disp then comes from the call under test, not from an entry that was
  // never switched on.
  auto show = [&] {
    for (int id : ids) SprAnimes[id].used = 1, SprAnimes[id].disp = 1;
  };
  // Reads the flag straight from the sprite table. No frame has to be drawn for the checks.
  auto shown = [](int id) { return SprAnimes[id].disp; };
  show();
  // The second argument is the new visibility, 0 to hide and 1 to show. The first one, when
  // negative, selects a group of sprites instead of a single member.
  SetPartySpritesVisible(-1, 0);
  EXPECT_EQ(shown(0), 0);                    // the leader's body
  EXPECT_EQ(shown(3), 0);                    // roster slot 0's status icon
  EXPECT_EQ(shown(4), 1);                    // roster slot 1 does not walk
  // These two sprites must go together with the walking members. If they were left out of the -1
  // group, they would stay on the screen after the body had gone.
  EXPECT_EQ(shown(139), 0);
  EXPECT_EQ(shown(170), 0);
  EXPECT_EQ(shown(kPortraitAnime + 2), 1);  // the menu portraits stay
  EXPECT_EQ(shown(kPortraitAnime + 5), 1);
  // Everything is made visible again first. Otherwise sprites 0 and 139 would still be hidden from
  // the -1 call, and the checks that -3 leaves them alone would fail.
  show();
  SetPartySpritesVisible(-3, 0);
  EXPECT_EQ(shown(kPortraitAnime + 2), 0);
  // Character 5 has no field place, yet its portrait is hidden too. The -3 group therefore follows
  // roster membership, not who is walking.
  EXPECT_EQ(shown(kPortraitAnime + 5), 0);
  EXPECT_EQ(shown(0), 1);
  EXPECT_EQ(shown(139), 1);
  // There is no show() before this call, so the portraits start out hidden and the 1 has to bring
  // them back by itself.
  SetPartySpritesVisible(-3, 1);
  EXPECT_EQ(shown(kPortraitAnime + 5), 1);
  // The sprite entries are reset to their default state, not to saved values, so no later test can
  // depend on what these ids held before.
  for (int id : ids) SprAnimes[id] = {};
  std::copy(savedRoster.begin(), savedRoster.end(), Roster);
  CharacterTable[2].fieldSlot = savedSlot2;
  CharacterTable[5].fieldSlot = savedSlot5;
}

// The decide test takes the left button wherever the pointer is; the cancel test keeps its
// on-screen condition.
TEST(ServiceContract, TheLeftButtonDecidesWhereverThePointerIs) {
  // The folder is a named object and so lives until the end of the test. An unnamed temporary
  // would be destroyed at the end of its own statement.
  test::TempGameFolder folder;
  const uint32_t savedKeyMode = SettingsBlock.KeyMode;
  const uint32_t savedMode = GetGameMode();
  // The key mode in the settings and the argument of InitInput below are the same number, so the
  // settings and the input module agree on the mode while the cases run.
  SettingsBlock.KeyMode = 3;
  SetGameMode(4);
  // Clears the recorded presses, so one left by an earlier test can't be taken for a decide or
  // cancel here.
  PressedInput = {};
  // Input is shut down first in case an earlier test left it running, and the mouse state is
  // cleared before InitInput, so the first case starts from a known state.
  ShutdownInput();
  MouseState = {};
  // ASSERT ends the test at once, because the results of the cases below would say nothing without
  // working input.
  ASSERT_EQ(InitInput(3), 1);
  // The left button is tried inside the picture, left of it at x = -20 and far to the right and
  // below at (700, 500), and decides each time. The right button cancels at (320, 240) but not at
  // -20. The last row, with no button, guards against answers that are constantly 1.
  const struct {
    int x, y;
    bool left, right;
    int decide, cancel;
  } cases[] = {{320, 240, true, false, 1, 0},  {-20, 240, true, false, 1, 0}, {700, 500, true, false, 1, 0},
               {320, 240, false, true, 0, 1},  {-20, 240, false, true, 0, 0}, {320, 240, false, false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.left << c.right);
    // This is a reference to the platform's own input record, so the assignments below are what
    // the next poll reads. A copy would leave the platform unchanged.
    platform::headless::InputState& in = platform::headless::Input();
    in = {};
    // Polling with an empty record first gives each case a released state before its press. The
    // first three cases all hold the left button, so without this step the second would look like
    // a button still held down, not newly pressed.
    PollMouse();
    UpdateMouseState();
    in.mouseX = c.x, in.mouseY = c.y;
    in.mouseLeft = c.left, in.mouseRight = c.right;
    // Entries 1 and 2 are the Windows virtual-key codes of the left and right mouse buttons, and
    // 0x80 is the high bit that marks a key as down. They are set together with mouseLeft and
    // mouseRight so that both descriptions of the buttons agree.
    in.vk[1] = c.left ? 0x80 : 0, in.vk[2] = c.right ? 0x80 : 0;
    // The order matters: the device is polled first, then the mouse state is updated from the new
    // reading. The other way round, the checks would work on the state of the previous poll.
    PollMouse();
    UpdateMouseState();
    // Both questions are asked after the same update, so each case also proves that one button
    // does not trigger the other's action.
    EXPECT_EQ(IsDecidePressed(), c.decide);
    EXPECT_EQ(IsCancelPressed(), c.cancel);
  }
  // The buttons are released and polled once more before the shutdown, so the last input of the
  // loop does not stay behind in shared state.
  platform::headless::Input() = {};
  PollMouse();
  UpdateMouseState();
  ShutdownInput();
  // The settings and the game mode go back last, when input is already shut down, so no poll of
  // this test runs under a mixture of old and new modes.
  SettingsBlock.KeyMode = savedKeyMode;
  SetGameMode(savedMode);
}

}  // namespace
}  // namespace kt
