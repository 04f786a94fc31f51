#include "ui/PopupU.h"

#include "core/KeyCodes.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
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
        if (InputDevice->Pressed[VkSpace] || InputDevice->Pressed[VkEnter] ||
            InputDevice->Pressed[VkEscape]) {
            Result = 1;
            Phase = PopupClosing;
        }
        if (InputDevice->Pressed[VkLeftButton]) {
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
    const float alpha = PanelAlpha();
    tBitmap32* target = CurrentCanvas != nullptr ? CurrentCanvas->Bitmap : nullptr;
    if (alpha >= 1.0f || target == nullptr || Panel == nullptr) {
        DrawContents();
        return;
    }
    if (!(alpha > 0.0f)) {
        return;
    }
    // The popup is drawn at full strength over a copy of what lies under its panel, and the copy is
    // blended back at the panel's opacity: texts, buttons and knobs fade with the panel, and nothing
    // under the panel shows through them more than through the panel itself.
    const tRect onCanvas = Panel->GetBounds(Position.X, Position.Y);
    const tRect area =
        IntersectRects({onCanvas.Left - CurrentCanvas->OffsetX, onCanvas.Top - CurrentCanvas->OffsetY,
                        onCanvas.Right - CurrentCanvas->OffsetX, onCanvas.Bottom - CurrentCanvas->OffsetY},
                       target->ClipRect());
    if (area.IsEmpty()) {
        return;
    }
    if (!FLayer) {
        FLayer = std::make_unique<tBitmap32>();
    }
    tBitmap32& layer = *FLayer;
    if (layer.Width() != area.Width() || layer.Height() != area.Height()) {
        layer.SetSize(area.Width(), area.Height());
    }
    for (int y = 0; y < area.Height(); ++y) {
        const tColor32* from = target->ScanLine(area.Top + y) + area.Left;
        tColor32* to = layer.ScanLine(y);
        for (int x = 0; x < area.Width(); ++x) {
            to[x] = from[x] | 0xFF000000u;
        }
    }
    {
        tXCanvas canvas(&layer, area.Left + CurrentCanvas->OffsetX, area.Top + CurrentCanvas->OffsetY);
        tCurrentCanvasScope scope(canvas);
        DrawContents();
    }
    layer.DrawMode = dmBlend;
    layer.CombineMode = cmBlend;
    layer.MasterAlpha = OpacityToMasterAlpha(alpha);
    target->Draw(area.Left, area.Top, layer.BoundsRect(), layer);
}

void tPopup::DrawContents() {
    if (Panel != nullptr) {
        Panel->Alpha = 1.0f;
        Panel->Draw(Position.X, Position.Y, 1.0f);
    }
    if (Visibility == 1.0f && Highlight != nullptr) {
        DrawHighlights();
    }
}

void tPopup::DrawHighlights() {
    for (auto& button : Buttons) {
        if (button->IsHovered()) {
            tPoint p = button->ScreenPosition();
            Highlight->Draw(p.X, p.Y, 1.0f);
        }
    }
}

// ---------------------------------------------------------------------------------------------------

tLevelHelpPopup::tLevelHelpPopup(const std::string& TextName) : tPopup("HelpPanel") {
    AddButton({138, 66}, 1);
    AddButton({-138, 66}, 2);
    Text = FindSprite(TextName);
}

void tLevelHelpPopup::DrawContents() {
    tPopup::DrawContents();
    if (Text != nullptr) {
        Text->Alpha = 1.0f;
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
    SelectSound = FindSample("MainMenuSelectSound");
}

void tRestartQueryPopup::Update() {
    if (Phase != PopupOpen) {
        tPopup::Update();
        return;
    }
    const std::int32_t count = static_cast<std::int32_t>(Buttons.size());
    if (count == 0) {
        return;
    }
    const std::int32_t old = Selection;
    if (InputDevice->MouseMoved) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (Buttons[static_cast<std::size_t>(i)]->IsHovered()) {
                Selection = i;
            }
        }
    }
    if (InputDevice->Pressed[VkUp]) {
        Selection = (Selection + count - 1) % count;
    }
    if (InputDevice->Pressed[VkDown]) {
        Selection = (Selection + 1) % count;
    }
    if (Selection != old && SelectSound != nullptr) {
        SelectSound->Play();
    }
    if (InputDevice->Pressed[VkSpace] || InputDevice->Pressed[VkEnter] || InputDevice->Pressed[VkControl]) {
        Result = Buttons[static_cast<std::size_t>(Selection)]->Value;
        Phase = PopupClosing;
    }
    if (InputDevice->Pressed[VkLeftButton]) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (Buttons[static_cast<std::size_t>(i)]->IsHovered()) {
                Selection = i;
                Result = Buttons[static_cast<std::size_t>(i)]->Value;
                Phase = PopupClosing;
            }
        }
    }
    // Esc leaves the question unanswered, whatever else came in the same tick.
    if (InputDevice->Pressed[VkEscape]) {
        Result = PopupNoAnswer;
        Phase = PopupClosing;
    }
}

void tRestartQueryPopup::DrawHighlights() {
    if (Selection >= 0 && Selection < static_cast<std::int32_t>(Buttons.size())) {
        tPoint p = Buttons[static_cast<std::size_t>(Selection)]->ScreenPosition();
        Highlight->Draw(p.X, p.Y, 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------------

namespace {

/// Where the text of a message may run, relative to the panel's centre.
constexpr int MessageTextWidth = 380;
constexpr int MessageHeadingY = -92;
constexpr int MessageTextY = -58;
constexpr int MessageLineHeight = 18;
constexpr int MessageMaxLines = 6;
constexpr int MessageFooterY = 52;

/// Words of text into lines no wider than width; a word wider than a line is cut where it must be
/// (file paths have no blanks).
std::vector<std::string> BreakIntoLines(tPallixFont& font, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    auto fits = [&](const std::string& s) { return font.TextWidth(s, 1.0f) <= width; };
    auto flush = [&] {
        if (!line.empty()) {
            lines.push_back(line);
        }
        line.clear();
    };
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n') {
            lines.push_back(line); // a line of its own, empty ones too
            line.clear();
            ++at;
            continue;
        }
        std::size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string word = text.substr(at, end - at);
        at = end < text.size() && text[end] == ' ' ? end + 1 : end;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        flush();
        while (!word.empty() && !fits(word)) {
            std::size_t n = word.size() - 1;
            while (n > 1 && !fits(word.substr(0, n))) {
                --n;
            }
            lines.push_back(word.substr(0, n));
            word.erase(0, n);
        }
        line = word;
    }
    flush();
    return lines;
}

} // namespace

tMessagePopup::tMessagePopup(const std::string& Heading, const std::string& Text, const std::string& Footer)
    : tPopup("MessagePanel"), Heading(Heading), Footer(Footer) {
    AddButton({0, 96}, 1);
    Font = FindFont("BaseFont");
    Lines = BreakIntoLines(*Font, Text, MessageTextWidth);
    if (Lines.size() > static_cast<std::size_t>(MessageMaxLines)) {
        Lines.resize(static_cast<std::size_t>(MessageMaxLines));
        Lines.back() += " ...";
    }
}

void tMessagePopup::Update() {
    if (Phase == PopupOpen && InputDevice->AnyKey) {
        Result = 1;
        Phase = PopupClosing;
        return;
    }
    tPopup::Update();
}

void tMessagePopup::DrawContents() {
    tPopup::DrawContents();
    Font->DrawAligned(Position.X, Position.Y + MessageHeadingY, Heading, 1.0f, taCentre);
    int y = Position.Y + MessageTextY;
    for (const std::string& line : Lines) {
        Font->DrawAligned(Position.X, y, line, 1.0f, taCentre);
        y += MessageLineHeight;
    }
    Font->DrawAligned(Position.X, Position.Y + MessageFooterY, Footer, 1.0f, taCentre);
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
    const bool clicked = InputDevice->Pressed[VkLeftButton] != 0;

    // The display choice answers in every phase, also while the panel fades.
    if (clicked) {
        if (MouseIn(Position.X - 128, Position.Y + 46, 42, 32) && Video.FullScreen) {
            Video.FullScreen = false;
            if (ClickSound != nullptr) {
                ClickSound->Play();
            }
            ApplyDisplayModeLater();
        }
        if (MouseIn(Position.X - 129, Position.Y + 100, 42, 32) && !Video.FullScreen) {
            Video.FullScreen = true;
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
        if (InputDevice->Held[VkLeftButton]) {
            std::int64_t v = travel * 255 / 225;
            MainWindow.DebugString = std::to_string(v);
            SetSoundVolume(static_cast<int>(std::clamp<std::int64_t>(v, 0, 255)));
        } else {
            DragMode = 0;
        }
        break;
    case 2:
        if (InputDevice->Held[VkLeftButton]) {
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

void tOptionsPopup::DrawContents() {
    tPopup::DrawContents();
    if (RadioLight != nullptr) {
        if (!Video.FullScreen) {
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
