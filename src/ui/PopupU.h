/** @file Popups: a panel that fades in over the current screen, waits for a key or a click on one of its
 *  buttons, fades out and reports the answer; the five kinds the game shows. */
#pragma once

#include "graphics/Bitmap32.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class tPopup;
class tPallixFont;
class tSprite;
class tSample;

/// The phases of a popup; 2 is not used.
enum : std::uint8_t { PopupOpening = 0, PopupOpen = 1, PopupClosing = 3, PopupClosed = 4 };

/// What the fade changes per tick: opening and closing take 43 ticks each.
constexpr float PopupFadeStep = 0.0234375f;

/// Posts a private message to the main window (the options popup's display-mode change). The shell
/// installs it at start-up; unset, the message goes nowhere.
extern std::function<void(std::uint32_t Message)> PostToMainWindow;

class tPopupButton {
public:
    explicit tPopupButton(tPopup* Owner) : Owner(Owner) {}
    virtual ~tPopupButton() = default;

    tPopup* Owner;
    std::int32_t OffsetX = 0, OffsetY = 0; ///< centre relative to the popup's Position
    std::int32_t Value = 0;                ///< written to Result when clicked
    tRect HitRect{-16, -16, 16, 16};       ///< relative to the centre, right and bottom exclusive
    std::int32_t Radius = 16;
    bool Round = true; ///< a circle of Radius; false: HitRect

    tPoint ScreenPosition() const;
    /// The mouse lies on the button (game coordinates of this tick).
    virtual bool IsHovered() const;
};

class tPopup {
public:
    /// Looks up the panel sprite and "ButtonLight".
    explicit tPopup(const std::string& PanelName);
    virtual ~tPopup();
    tPopup(const tPopup&) = delete;
    tPopup& operator=(const tPopup&) = delete;

    tPoint Position; ///< centre of the panel on screen
    std::vector<std::unique_ptr<tPopupButton>> Buttons;
    float Visibility = 0.0f;
    tSprite* Panel = nullptr;
    std::uint8_t Phase = PopupOpening;
    tSprite* Highlight = nullptr;
    std::int32_t Result = 0; ///< the chosen button's Value, or 1 for a key

    /// A round button of radius 16 at Offset, appended to Buttons.
    tPopupButton* AddButton(tPoint Offset, std::int32_t Value);
    void SetPosition(tPoint Point) { Position = Point; }
    /// One tick: fade, keys and clicks.
    virtual void Update();
    /// Needs a current canvas. While the popup fades, everything it draws fades with it as one
    /// picture, at the panel's opacity.
    void Draw();
    /// The panel's fade as drawn: eased in while opening, eased out while closing.
    float PanelAlpha() const;

protected:
    /// The panel and all that lies on it, at full strength; Draw fades the whole.
    virtual void DrawContents();
    /// The highlight over the buttons that show as chosen: the hovered ones.
    virtual void DrawHighlights();

private:
    /// What lies under the panel with the popup drawn over it, while it fades.
    std::unique_ptr<tBitmap32> FLayer;
};

/// The help shown at the first start of a round kind or at the first letter: a text over "HelpPanel".
class tLevelHelpPopup : public tPopup {
public:
    explicit tLevelHelpPopup(const std::string& TextName);
    tSprite* Text = nullptr;

protected:
    void DrawContents() override;
};

/// A how-to-play page of the main menu ("HowToPlay1", "HowToPlay2"), one closing button.
class tmenuHelpPopup : public tPopup {
public:
    explicit tmenuHelpPopup(const std::string& PageName);
};

/// "Quit?" inside a level or the mini-game: 2 quits, 1 stays.
class tQuitQueryPopup : public tPopup {
public:
    tQuitQueryPopup();
};

/// Continue after the last completed level (2) or start again from the first (1); a normal choice:
/// the arrows or the mouse highlight an answer, Enter, Space, Ctrl or a click on it choose it, and Esc
/// closes the question without an answer (Result 0).
class tRestartQueryPopup : public tPopup {
public:
    tRestartQueryPopup();
    /// Index in Buttons of the highlighted answer; "continue" first.
    std::int32_t Selection = 0;
    /// "MainMenuSelectSound", played when the highlight moves.
    tSample* SelectSound = nullptr;

    void Update() override;

protected:
    void DrawHighlights() override;
};

/// The answer of a question closed with Esc.
constexpr std::int32_t PopupNoAnswer = 0;

/// A message over the screen: a heading, lines of text and a last line on "MessagePanel", in
/// "BaseFont". Any key or a click closes it once it is open.
class tMessagePopup : public tPopup {
public:
    tMessagePopup(const std::string& Heading, const std::string& Text, const std::string& Footer);
    std::string Heading;
    std::string Footer;
    /// The text broken into lines that fit the panel.
    std::vector<std::string> Lines;
    tPallixFont* Font = nullptr;

    void Update() override;

protected:
    void DrawContents() override;
};

/// The options panel: sound and music sliders and the windowed / full-screen choice.
class tOptionsPopup : public tPopup {
public:
    tOptionsPopup();
    tSprite* Knob = nullptr;
    tSprite* RadioLight = nullptr;
    tSample* ClickSound = nullptr;
    std::int32_t DragMode = 0; ///< 0 none, 1 sound slider, 2 music slider
    std::int32_t GrabOffset = 0;

    void Update() override;

    /// Where the knobs stand for the current volumes.
    std::int32_t SoundKnobX() const;
    std::int32_t MusicKnobX() const;

protected:
    void DrawContents() override;
};
