/** @file Bitmap fonts: glyphs cut from a picture marked by separator rulers, multi fonts that pick a
 * member by level, text measuring and drawing, their resources and the look-up by name. */
#pragma once

#include "graphics/Bitmap32.h"
#include "resources/PallixResources.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class tPallixFont;

/// Called before each character of an effect text is drawn; it may change x, y, the character and
/// the level, which are then used to draw it.
using tCharEffectCallback = std::function<void(int& x, int& y, unsigned char& c, float& level, void* userData,
                                               int index, tPallixFont& font)>;

enum tTextAlignment { taLeft = 0, taRight = 1, taCentre = 2 };

/// A font: text is drawn and measured character by character (8-bit codes); lines end at CR (13).
class tPallixFont {
public:
    tPallixFont() = default;
    virtual ~tPallixFont() = default;
    tPallixFont(const tPallixFont&) = delete;
    tPallixFont& operator=(const tPallixFont&) = delete;

    std::int32_t SpaceWidth = 0;
    std::int32_t CharacterGap = 0;
    std::int32_t Height = 0;

    /// One line with the top-left of its first glyph at (x, y).
    virtual void DrawString(int x, int y, const std::string& text, float level);
    virtual void DrawChar(int x, int y, unsigned char c, float level) = 0;
    virtual int CharWidth(unsigned char c, float level) = 0;
    /// Lines split at CR, each Height below the one before.
    virtual void DrawText(int x, int y, const std::string& text, float level);
    /// The widest line; each line of a several-line text is measured with level 1.
    virtual int TextWidth(const std::string& text, float level);
    virtual int TextHeight(const std::string& text);
    virtual void DrawTextEffect(int x, int y, const std::string& text, const tCharEffectCallback& callback,
                                void* userData, float level);
    virtual void DrawCharEffect(int x, int y, unsigned char c, const tCharEffectCallback& callback,
                                void* userData, float level, int index);

    /// alignment 0 left, 1 right, 2 centre: the whole block shifted by its widest line.
    void DrawAligned(int x, int y, const std::string& text, float level, int alignment);
};

/// Glyphs cut from a picture; level is the opacity.
class tBitmapFont : public tPallixFont {
public:
    /// Indexed by character code; right and bottom exclusive; all zero until extraction fills them.
    std::array<tRect, 256> Glyphs{};
    /// Not owned: the bitmap of an image resource.
    tBitmap32* Image = nullptr;
    tDrawMode DrawMode = dmBlend;
    tCombineMode CombineMode = cmBlend;

    void DrawChar(int x, int y, unsigned char c, float level) override;
    int CharWidth(unsigned char c, float level) override;

    /// Reads the rulers: the key colour at (left, top), the glyph band down column left, the glyphs
    /// along row top for firstChar..lastChar. Stops early where the rulers are cut off.
    void ExtractGlyphs(int left, int top, int firstChar, int lastChar);
};

/// Several fonts; level picks one (Round(count x level), clamped).
class tMultiFont : public tPallixFont {
public:
    /// Not owned: each belongs to its own font resource.
    std::vector<tPallixFont*> Fonts;

    void DrawChar(int x, int y, unsigned char c, float level) override;
    int CharWidth(unsigned char c, float level) override;
    /// The member for a level; null without members.
    tPallixFont* MemberFor(float level) const;
};

class tFontResource : public tResource {
    PUBLISHED_CLASS(tFontResource, tResource)
public:
    std::int32_t CharacterGap = 0;
    std::int32_t SpaceWidth = 0;
    std::int32_t Height = 0;
    /// The built font (owned).
    std::unique_ptr<tPallixFont> Font;

    static void Publish(tPublisher<tFontResource>& p);
};

class tBitmapFontResource : public tFontResource {
    PUBLISHED_CLASS(tBitmapFontResource, tFontResource)
public:
    ~tBitmapFontResource() override;

    std::int32_t Left = 0, Top = 0;
    std::string ImageName;
    tDrawMode DrawMode = dmBlend;
    /// Stored, not applied.
    tCombineMode CombineMode = cmBlend;
    std::int32_t FirstChar = 0, LastChar = 0;
    /// Stored, not used.
    std::string MixTable;

    void Load() override;
    void Unload() override;

    static void Publish(tPublisher<tBitmapFontResource>& p);
};

class tMultiFontResource : public tFontResource {
    PUBLISHED_CLASS(tMultiFontResource, tFontResource)
public:
    ~tMultiFontResource() override;

    /// The member fonts' resource names, in order.
    TStringList FontNames;

    void Load() override;
    void Unload() override;

    static void Publish(tPublisher<tMultiFontResource>& p);
};

/// The font of that name, loaded. EResourceNotFound "Couldn't find resource " + name.
tPallixFont* FindFont(const std::string& name);

/// Registers tBitmapFontResource and tMultiFontResource.
void InitPallixFonts32();
