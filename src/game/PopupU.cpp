#include "game/PopupU.h"

#include "graphics/PallixSprites32.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "shell/MessageQueue.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"

#include <algorithm>
#include <cmath>
#include <string>

std::function<void(std::uint32_t Message)> PostToMainWindow;

namespace {

constexpr int KeyLeftButton = 1;
constexpr int KeyEnter = 13;
constexpr int KeyEscape = 27;
constexpr int KeySpace = 32;

bool MouseIn(int left, int top, int width, int height) {
    tRect r{left, top, left + width, top + height};
    return r.Contains(InputDevice->MouseX, InputDevice->MouseY);
}

std::int64_t SquaredDistance(std::int64_t dx, std::int64_t dy) {
    return dx * dx + dy * dy;
}

void ApplyDisplayModeLater() {
    if (PostToMainWindow) {
        PostToMainWindow(WM_APPLYDISPLAYMODE);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------

tPoint tPopupButton::ScreenPosition() const {
    return {Owner->Position.X + OffsetX, Owner->Position.Y + OffsetY};
}

bool tPopupButton::IsHovered() const {
    tPoint p = ScreenPosition();
    std::int64_t dx = static_cast<std::int64_t>(InputDevice->MouseX) - p.X;
    std::int64_t dy = static_cast<std::int64_t>(InputDevice->MouseY) - p.Y;
    if (Round) {
        return static_cast<std::int64_t>(Radius) * Radius > SquaredDistance(dx, dy);
    }
    return dx >= HitRect.Left && dx < HitRect.Right && dy >= HitRect.Top && dy < HitRect.Bottom;
}

// ---------------------------------------------------------------------------------------------------

tPopup::tPopup(const std::string& PanelName) {
    Panel = FindSprite(PanelName);
    Highlight = FindSprite("ButtonLight");
}

tPopup::~tPopup() = default;

tPopupButton* tPopup::AddButton(tPoint Offset, std::int32_t Value) {
    auto button = std::make_unique<tPopupButton>(this);
    button->OffsetX = Offset.X;
    button->OffsetY = Offset.Y;
    button->Value = Value;
    Buttons.push_back(std::move(button));
    return Buttons.back().get();
}

void tPopup::Update() {
    switch (Phase) {
    case PopupOpening:
        Visibility += PopupFadeStep;
        if (Visibility > 1.0f) {
            Visibility = 1.0f;
            Phase = PopupOpen;
        }
        break;
    case PopupOpen:
        if (InputDevice->Pressed[KeySpace] || InputDevice->Pressed[KeyEnter] ||
            InputDevice->Pressed[KeyEscape]) {
            Result = 1;
            Phase = PopupClosing;
        }
        if (InputDevice->Pressed[KeyLeftButton]) {
            for (auto& button : Buttons) {
                if (button->IsHovered()) {
                    Result = button->Value;
                    Phase = PopupClosing;
                }
            }
        }
        break;
    case PopupClosing:
        Visibility -= PopupFadeStep;
        if (Visibility < 0.0f) {
            Visibility = 0.0f;
            Phase = PopupClosed;
        }
        break;
    default:
        break;
    }
}

float tPopup::PanelAlpha() const {
    if (Phase == PopupOpening || Phase == PopupOpen) {
        return std::sqrt(Visibility);
    }
    return 1.0f - std::sqrt(1.0f - Visibility);
}

void tPopup::Draw() {
    if (Panel != nullptr) {
        Panel->Alpha = PanelAlpha();
        Panel->Draw(Position.X, Position.Y, 1.0f);
    }
    if (Visibility == 1.0f && Highlight != nullptr) {
        for (auto& button : Buttons) {
            if (button->IsHovered()) {
                tPoint p = button->ScreenPosition();
                Highlight->Draw(p.X, p.Y, 1.0f);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------

tLevelHelpPopup::tLevelHelpPopup(const std::string& TextName) : tPopup("HelpPanel") {
    AddButton({138, 66}, 1);
    AddButton({-138, 66}, 2);
    Text = FindSprite(TextName);
}

void tLevelHelpPopup::Draw() {
    tPopup::Draw();
    if (Text != nullptr) {
        Text->Alpha = Visibility;
        Text->Draw(Position.X, Position.Y, 1.0f);
    }
}

tmenuHelpPopup::tmenuHelpPopup(const std::string& PageName) : tPopup(PageName) {
    AddButton({0, 171}, 1);
}

tQuitQueryPopup::tQuitQueryPopup() : tPopup("QuitQuery") {
    AddButton({76, 50}, 2);
    AddButton({-78, 50}, 1);
}

tRestartQueryPopup::tRestartQueryPopup() : tPopup("ContinueQuery") {
    for (auto [offset, value] : {std::pair{tPoint{0, 0}, 2}, std::pair{tPoint{0, 51}, 1}}) {
        tPopupButton* button = AddButton(offset, value);
        button->Round = false;
        button->HitRect = {-135, -16, 133, 18};
    }
    Highlight = FindSprite("ContinueLight");
}

// ---------------------------------------------------------------------------------------------------

tOptionsPopup::tOptionsPopup() : tPopup("OptionsMenu") {
    AddButton({0, 171}, 1);
    Knob = FindSprite("VolumeSlider");
    RadioLight = FindSprite("GreenLight");
    ClickSound = FindSample("RadioButtonClick");
}

std::int32_t tOptionsPopup::SoundKnobX() const {
    return static_cast<std::int32_t>(GetSoundVolume() * 225 / 255) + (Position.X - 115);
}

std::int32_t tOptionsPopup::MusicKnobX() const {
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(MusicVolume.load()) * 225.0)) +
           (Position.X - 115);
}

void tOptionsPopup::Update() {
    tPopup::Update();

    const std::int32_t soundKnobX = SoundKnobX();
    const std::int32_t musicKnobX = MusicKnobX();
    const std::int32_t soundY = Position.Y - 87;
    const std::int32_t musicY = Position.Y;
    const std::int32_t mouseX = InputDevice->MouseX;
    const std::int32_t mouseY = InputDevice->MouseY;
    const bool clicked = InputDevice->Pressed[KeyLeftButton] != 0;

    // The display choice answers in every phase, also while the panel fades.
    if (clicked) {
        if (MouseIn(Position.X - 128, Position.Y + 46, 42, 32) && FullScreen) {
            FullScreen = false;
            if (ClickSound != nullptr) {
                ClickSound->Play();
            }
            ApplyDisplayModeLater();
        }
        if (MouseIn(Position.X - 129, Position.Y + 100, 42, 32) && !FullScreen) {
            FullScreen = true;
            if (ClickSound != nullptr) {
                ClickSound->Play();
            }
            ApplyDisplayModeLater();
        }
    }

    const std::int64_t travel = static_cast<std::int64_t>(mouseX) - GrabOffset - (Position.X - 115);
    switch (DragMode) {
    case 0:
        if (clicked) {
            if (SquaredDistance(static_cast<std::int64_t>(mouseX) - soundKnobX,
                                static_cast<std::int64_t>(mouseY) - soundY) < 400) {
                DragMode = 1;
                GrabOffset = mouseX - soundKnobX;
            }
            if (SquaredDistance(static_cast<std::int64_t>(mouseX) - musicKnobX,
                                static_cast<std::int64_t>(mouseY) - musicY) < 400) {
                DragMode = 2;
                GrabOffset = mouseX - musicKnobX;
            }
        }
        break;
    case 1:
        if (InputDevice->Held[KeyLeftButton]) {
            std::int64_t v = travel * 255 / 225;
            DebugString = std::to_string(v);
            SetSoundVolume(static_cast<int>(std::clamp<std::int64_t>(v, 0, 255)));
        } else {
            DragMode = 0;
        }
        break;
    case 2:
        if (InputDevice->Held[KeyLeftButton]) {
            MusicVolume =
                std::clamp(static_cast<float>(static_cast<long double>(travel) / 225.0L), 0.0f, 1.0f);
        } else {
            DragMode = 0;
        }
        break;
    default:
        break;
    }
}

void tOptionsPopup::Draw() {
    tPopup::Draw();
    if (RadioLight != nullptr) {
        if (!FullScreen) {
            RadioLight->Draw(Position.X - 107, Position.Y + 62, 1.0f);
        } else {
            RadioLight->Draw(Position.X - 108, Position.Y + 116, 1.0f);
        }
    }
    if (Knob != nullptr) {
        Knob->Draw(SoundKnobX(), Position.Y - 87, 1.0f);
        Knob->Draw(MusicKnobX(), Position.Y, 1.0f);
    }
}
