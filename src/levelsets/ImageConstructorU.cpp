#include "levelsets/ImageConstructorU.h"

#include "core/FloatChars.h"
#include "core/Text.h"
#include "graphics/PallixImages32.h"
#include "package/Streams.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>

namespace {

bool IsControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

[[noreturn]] void FloatError(std::string_view s) {
    throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
}

[[noreturn]] void IntError(std::string_view s) {
    throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::vector<std::string_view> SplitLevelListLines(std::string_view Text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < Text.size()) {
        char c = Text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(Text.substr(start, i - start));
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
        ++i;
    }
    if (start < Text.size()) {
        lines.push_back(Text.substr(start));
    }
    return lines;
}

std::string_view StripControls(std::string_view s) {
    while (!s.empty() && IsControl(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsControl(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

float LevelListStrToFloat(std::string_view s) {
    std::string_view t = StripControls(s);
    // Check the whole shape ourselves: from_chars would accept "inf", "nan" and hexadecimal forms.
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    std::size_t mantissaStart = i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < t.size() && IsDigit(t[i])) {
        ++i;
        ++intDigits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) {
            ++i;
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0) {
        FloatError(s);
    }
    std::size_t mantissaEnd = i;
    long long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            expNegative = t[i] == '-';
            ++i;
        }
        if (i >= t.size() || !IsDigit(t[i])) {
            FloatError(s);
        }
        while (i < t.size() && IsDigit(t[i])) {
            if (exponent < 100000) {
                exponent = exponent * 10 + (t[i] - '0');
            }
            ++i;
        }
        if (expNegative) {
            exponent = -exponent;
        }
    }
    if (i != t.size()) {
        FloatError(s);
    }

    // The decimal position of the leading significant digit tells overflow from underflow.
    std::string_view mantissa = t.substr(mantissaStart, mantissaEnd - mantissaStart);
    long long lead = 0;
    bool nonZero = false;
    long long pos = static_cast<long long>(intDigits);
    for (char c : mantissa) {
        if (c == '.') {
            continue;
        }
        if (c != '0') {
            nonZero = true;
            lead = pos;
            break;
        }
        --pos;
    }
    if (!nonZero) {
        return negative ? -0.0f : 0.0f;
    }
    long long magnitude = lead + exponent; // value lies in [10^(magnitude-1), 10^magnitude)
    if (magnitude > 40) {
        FloatError(s);
    }
    if (magnitude < -60) {
        return negative ? -0.0f : 0.0f;
    }
    double value = 0;
    auto [end, ec] =
        floatchars::FromChars(t.data() + (negative || t[0] == '+' ? 1 : 0), t.data() + t.size(), value);
    if (ec == std::errc::result_out_of_range) {
        value = 0;
    } else if (ec != std::errc() || end != t.data() + t.size()) {
        FloatError(s);
    }
    float f = static_cast<float>(negative ? -value : value);
    if (!std::isfinite(f)) {
        // Beyond single precision: the game could not place anything there.
        FloatError(s);
    }
    return f;
}

std::int32_t LevelListStrToInt(std::string_view s) {
    std::string_view t = s;
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) {
        IntError(s);
    }
    long long v = 0;
    for (char c : t) {
        if (!IsDigit(c)) {
            IntError(s);
        }
        v = v * 10 + (c - '0');
        if (v > static_cast<long long>(INT32_MAX) + 1) {
            IntError(s);
        }
    }
    if (negative) {
        v = -v;
    }
    if (v > INT32_MAX || v < INT32_MIN) {
        IntError(s);
    }
    return static_cast<std::int32_t>(v);
}

tColor32 LevelListColor(std::string_view s) {
    tColor32 c = 0;
    int shift = 0;
    for (std::size_t i = s.size(); i-- > 0 && shift < 32;) {
        int d = HexDigit(s[i]);
        if (d < 0) {
            break;
        }
        c |= static_cast<tColor32>(d) << shift;
        shift += 4;
    }
    return c;
}

// ---------------------------------------------------------------------------------------------------

TImageProp::TImageProp() = default;
TImageProp::~TImageProp() = default;

void TImageProp::DrawInto(tBitmap32& Target) {
    if (!Bitmap) {
        auto picture = std::make_unique<tBitmap32>();
        if (File) // the level names the line on failure
            DecodePictureFile(*picture, *File);
        else
            LoadFromFile(*picture, ImageName);
        Bitmap = std::move(picture);
        File.reset();
    }
    Transformation.SrcRect = {0.0, 0.0, static_cast<double>(Bitmap->Width()),
                              static_cast<double>(Bitmap->Height())};
    const tColor32 tint = Color;
    Bitmap->Resampler = rkDraft;
    Bitmap->DrawMode = dmCustom;
    Bitmap->OnPixelCombine = [tint](tColor32 F, tColor32& B, std::uint32_t) {
        tColor32 T = ModulateColor32(F, tint);
        B = CombinePixel(T, B, T >> 24, cmBlend);
    };
    Transform(Target, *Bitmap, Transformation);
}

// ---------------------------------------------------------------------------------------------------

tImagePropList::tImagePropList() = default;
tImagePropList::~tImagePropList() = default;

void tImagePropList::ParseSection(const std::vector<std::string_view>& Lines, int FirstLine) {
    TImageProp* current = nullptr;
    int number = FirstLine;
    for (std::string_view line : Lines) {
        try {
            ApplyLine(line, number, current);
        } catch (EGameError& e) {
            e.AddContext(Where(number, std::string(line)));
            throw;
        }
        if (number != 0) {
            ++number;
        }
    }
}

std::string tImagePropList::Where(int Line, const std::string& Text) const {
    std::string where = " (";
    if (Number > 0) {
        where += "level " + std::to_string(Number) + ", ";
    }
    if (Line > 0) {
        where += "line " + std::to_string(Line) + " of ";
    }
    return where + (SourceName.empty() ? std::string("the level list") : SourceName) + ": " + Text + ")";
}

std::string tImagePropList::WhereEntityLine(std::size_t Index) const {
    const std::string text = Index < EntityLines.size() ? EntityLines[Index] : std::string();
    return Where(Index < EntityLineNumbers.size() ? EntityLineNumbers[Index] : 0, text);
}

float HoldLevelX(float X) {
    return std::clamp(X, LevelMinX, LevelMaxX);
}

float HoldLevelY(float Y) {
    return std::clamp(Y, LevelMinY, LevelMaxY);
}

void tImagePropList::ApplyLine(std::string_view Line, int LineNumber, TImageProp*& Current) {
    std::string_view key, value;
    std::size_t eq = Line.find('=');
    if (eq == std::string_view::npos) {
        key = StripControls(Line);
    } else {
        key = StripControls(Line.substr(0, eq));
        value = StripControls(Line.substr(eq + 1));
    }

    if (key == "Background") {
        BackgroundName = std::string(value);
        BackgroundLine = LineNumber;
    } else if (key == "Image") {
        auto prop = std::make_unique<TImageProp>();
        prop->ImageName = std::string(value);
        prop->Line = LineNumber;
        Current = prop.get();
        Props.push_back(std::move(prop));
    } else if (key == "Matrix") {
        // A line before any prop has nothing to describe and is skipped.
        if (Current == nullptr) {
            return;
        }
        Current->Transformation.Clear();
        std::string_view inner = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string_view();
        std::array<float, 6> m{};
        std::size_t start = 0;
        for (int k = 0; k < 6; ++k) {
            std::string_view piece;
            if (start <= inner.size()) {
                std::size_t comma = inner.find(',', start);
                if (comma == std::string_view::npos) {
                    piece = inner.substr(start);
                    start = inner.size() + 1;
                } else {
                    piece = inner.substr(start, comma - start);
                    start = comma + 1;
                }
            }
            m[k] = LevelListStrToFloat(piece);
        }
        Current->Transformation.SetMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
    } else if (key == "Color") {
        if (Current != nullptr) {
            Current->Color = LevelListColor(value);
        }
    } else if (key == "Flags") {
        if (Current != nullptr) {
            Current->Solid = value.find("Solid") != std::string_view::npos;
        }
    } else if (key == "LevelType") {
        LevelType = LevelListStrToInt(value);
    } else if (key == "StartX") {
        StartX = HoldLevelX(LevelListStrToFloat(value));
    } else if (key == "StartY") {
        StartY = HoldLevelY(LevelListStrToFloat(value));
    } else if (key == "FruitRequired") {
        FruitRequired = LevelListStrToInt(value);
    } else if (key == "ArrivesInBalloon") {
        ArrivesInBalloon = value == "True";
    } else {
        if (EntityLines.size() >= MaxLevelEntityLines) {
            throw ELevelTooFull("Too many entities: a level holds at most " +
                                std::to_string(MaxLevelEntityLines) + " entity lines");
        }
        std::string k(key), v(value);
        if (OnEntityLine) {
            OnEntityLine(this, k, v);
        }
        EntityLines.push_back(k + "=" + v);
        EntityLineNumbers.push_back(LineNumber);
    }
}

void tImagePropList::Compose(tBitmap32& Target) {
    if (!BackgroundBitmap) {
        auto picture = std::make_unique<tBitmap32>();
        try {
            if (BackgroundFile)
                DecodePictureFile(*picture, *BackgroundFile);
            else
                LoadFromFile(*picture, BackgroundName);
        } catch (EGameError& e) {
            e.AddContext(BackgroundLine == 0 && BackgroundName.empty()
                             ? Where(0, "no Background line")
                             : Where(BackgroundLine, "Background=" + BackgroundName));
            throw;
        }
        BackgroundBitmap = std::move(picture);
        BackgroundFile.reset();
    }
    BackgroundBitmap->DrawMode = dmOpaque;
    Target.Draw(0, 0, *BackgroundBitmap);
    for (auto& prop : Props) {
        try {
            prop->DrawInto(Target);
        } catch (EGameError& e) {
            e.AddContext(Where(prop->Line, "Image=" + prop->ImageName));
            throw;
        }
    }
}

bool tImagePropList::ReadImagesAhead() {
    auto read = [](const std::string& name, std::optional<tPictureFile>& file) {
        if (file)
            return true;
        try {
            file = ReadPictureFile(name);
            return true;
        } catch (const EGameError&) {
            return false;
        }
    };
    bool all = BackgroundBitmap || read(BackgroundName, BackgroundFile);
    for (auto& prop : Props)
        all = (prop->Bitmap || read(prop->ImageName, prop->File)) && all;
    return all;
}

void tImagePropList::ReleaseImages() {
    BackgroundBitmap.reset();
    BackgroundFile.reset();
    for (auto& prop : Props) {
        prop->Bitmap.reset();
        prop->File.reset();
    }
}

// ---------------------------------------------------------------------------------------------------

tLevelSet::tLevelSet(int LevelCount) {
    for (int i = 0; i < LevelCount; ++i) {
        auto level = std::make_unique<tImagePropList>();
        level->Number = i + 1;
        level->OnEntityLine = [this](tImagePropList* Sender, const std::string& Key,
                                     const std::string& Value) {
            if (OnEntityLine) {
                OnEntityLine(Sender, Key, Value);
            }
        };
        Levels.push_back(std::move(level));
    }
}

tLevelSet::~tLevelSet() = default;

void tLevelSet::LoadFromStream(TStream& Stream) {
    std::vector<std::uint8_t> bytes = Stream.ReadToEnd();
    LoadFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void tLevelSet::LoadFromText(std::string_view Text) {
    std::vector<std::string_view> lines = SplitLevelListLines(Text);
    // The first line of each header text (letter case folded); later duplicates are never read.
    std::unordered_map<std::string, std::size_t> headers;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty() && lines[i].front() == '[') {
            headers.emplace(LowerAscii(lines[i]), i);
        }
    }
    for (int index = 0; index < LevelCount(); ++index) {
        std::vector<std::string_view> section;
        auto found = headers.find("[level" + std::to_string(index + 1) + "]");
        int firstLine = 0;
        if (found != headers.end()) {
            firstLine = static_cast<int>(found->second) + 2; // 1-based, after the header
            for (std::size_t i = found->second + 1; i < lines.size(); ++i) {
                if (!lines[i].empty() && lines[i].front() == '[') {
                    break;
                }
                section.push_back(lines[i]);
            }
        }
        Levels[index]->SourceName = SourceName;
        Levels[index]->ParseSection(section, firstLine);
        if (OnLevelLoaded) {
            OnLevelLoaded(index);
        }
    }
}

tImagePropList* tLevelSet::GetLevel(int Index) const {
    if (Index < 0 || Index >= LevelCount()) {
        throw EGameError("List index out of bounds (" + std::to_string(Index) + ")");
    }
    return Levels[Index].get();
}
