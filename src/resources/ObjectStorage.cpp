#include "resources/ObjectStorage.h"

#include "core/FloatChars.h"
#include "core/Text.h"
#include "resources/PallixResources.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace {
const char* const UnexpectedEnd = "Unexpected end of data while reading properties";

std::vector<tCustomPropertyEntry>& Entries() {
    static auto* entries = [] {
        auto* list = new std::vector<tCustomPropertyEntry>;
        list->push_back(
            {&TStringList::StaticClass(), 1, WriteStringListToStrings, ReadStringListFromStrings});
        list->push_back({&tBinaryProperty::StaticClass(), 1, WriteBinaryToStrings, ReadBinaryFromStrings});
        RegisterClass(TStringList::StaticClass());
        RegisterClass(tBinaryProperty::StaticClass());
        return list;
    }();
    return *entries;
}

/// Decimal with optional sign, or '$' and up to eight hexadecimal digits; 32 bits.
bool ParseInteger(std::string_view s, std::int64_t& value) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) {
        return false;
    }
    std::int64_t magnitude = 0;
    if (s[0] == '$') {
        s.remove_prefix(1);
        std::uint32_t hex = 0;
        if (s.empty() || s.size() > 8) {
            return false;
        }
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), hex, 16);
        if (ec != std::errc() || end != s.data() + s.size()) {
            return false;
        }
        magnitude = static_cast<std::int32_t>(hex);
    } else {
        if (s[0] < '0' || s[0] > '9') {
            return false;
        }
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, 10);
        if (ec != std::errc() || end != s.data() + s.size() || magnitude > 2147483648LL) {
            return false;
        }
    }
    value = negative ? -magnitude : magnitude;
    return value >= -2147483648LL && value <= 2147483647LL;
}

/// Digits with '.' as the decimal point and an optional exponent, whatever the locale.
bool ParseFloat(std::string_view s, double& value) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !(s[0] == '.' || (s[0] >= '0' && s[0] <= '9'))) {
        return false; // no "inf" or "nan", no second sign
    }
    double v = 0;
    auto [end, ec] = floatchars::FromChars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

void SetFromValue(TPersistent& object, const tPropertyInfo& p, std::string_view value) {
    switch (p.Kind) {
    case pkInteger: {
        std::int64_t v = 0;
        if (p.SetOrdinal && ParseInteger(value, v)) {
            p.SetOrdinal(object, v);
        }
        break;
    }
    case pkCharacter:
        if (p.SetOrdinal) {
            p.SetOrdinal(object, value.empty() ? 0 : static_cast<unsigned char>(value[0]));
        }
        break;
    case pkEnumeration:
    case pkBoolean:
        // A value naming no member leaves the property as it was.
        for (std::size_t i = 0; i < p.EnumNames.size(); ++i) {
            if (SameText(p.EnumNames[i], value)) {
                if (p.SetOrdinal) {
                    p.SetOrdinal(object, static_cast<std::int64_t>(i));
                }
                break;
            }
        }
        break;
    case pkFloat: {
        double v = 0;
        if (p.SetFloat && ParseFloat(value, v)) {
            p.SetFloat(object, v);
        }
        break;
    }
    case pkString:
        if (p.SetString) {
            p.SetString(object, std::string(value));
        }
        break;
    case pkObject:
        break;
    }
}

/// 1-based position of c in s, 0 when absent.
std::size_t Pos(std::string_view s, char c) {
    const std::size_t at = s.find(c);
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string_view TextBefore(std::string_view s, char c) {
    const std::size_t at = s.find(c);
    return at == std::string_view::npos ? s : s.substr(0, at);
}

std::string_view PropertyName(std::string_view line) {
    std::string_view head = TrimSpaces(line);
    if (SameText(TextBefore(head, ' '), "Object")) {
        std::string_view before = TextBefore(line, '{');
        while (!before.empty() && before.back() == ' ') {
            before.remove_suffix(1);
        }
        const std::size_t blank = before.rfind(' ');
        return TrimControls(blank == std::string_view::npos ? before : before.substr(blank + 1));
    }
    const std::size_t cut = line.find_first_of("={");
    return TrimControls(cut == std::string_view::npos ? line : line.substr(0, cut));
}

/// The lines of the block opened by header; next moves past the block's closing line.
std::vector<std::string> CollectBlock(const std::vector<std::string>& lines, std::string_view header,
                                      std::size_t& next) {
    const std::size_t brace = header.find('{');
    const std::string_view h = brace == std::string_view::npos ? header : header.substr(brace);
    std::ptrdiff_t depth = std::count(h.begin(), h.end(), '{');
    bool opened = depth > 0;
    std::vector<std::string> block;
    while (!(depth == 0 && opened)) {
        if (next >= lines.size()) {
            throw EObjectStorageError(UnexpectedEnd);
        }
        const std::string& line = lines[next++];
        depth += std::count(line.begin(), line.end(), '{');
        if (depth > 0) {
            opened = true;
        }
        depth -= std::count(line.begin(), line.end(), '}');
        if (depth > 0) {
            block.push_back(line);
        }
    }
    return block;
}

std::string Normalised(std::string_view line) {
    std::string s;
    s.reserve(line.size());
    for (char c : line) {
        if (c != ' ') {
            s += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return s;
}
} // namespace

void RegisterCustomProperty(const tClassInfo& propertyClass, tReadFromStrings reader,
                            tWriteToStrings writer) {
    Entries().push_back({&propertyClass, 1, std::move(writer), std::move(reader)});
    RegisterClass(propertyClass);
}

const std::vector<tCustomPropertyEntry>& CustomPropertyEntries() {
    return Entries();
}

const tCustomPropertyEntry* FindCustomPropertyEntry(const tClassInfo& cls) {
    for (const tCustomPropertyEntry& entry : Entries()) {
        if (entry.PropertyClass && cls.InheritsFrom(*entry.PropertyClass)) {
            return &entry;
        }
    }
    return nullptr;
}

void ReadObjectProperties(TPersistent& object, const std::vector<std::string>& lines) {
    std::size_t next = 0;
    while (next < lines.size()) {
        const std::string& line = lines[next++];
        const std::size_t p = Pos(line, '(');
        const std::size_t q = Pos(line, '=');
        const bool simple = (p == 0 && q > 0) || q < p;
        const std::string_view value =
            q > 0 ? TrimControls(std::string_view(line).substr(q)) : std::string_view();

        const tPropertyInfo* property = object.ClassInfo().FindProperty(PropertyName(line));
        if (!property) {
            continue;
        }
        if (property->Kind != pkObject || simple) {
            SetFromValue(object, *property, value);
            continue;
        }
        if (SameText(value, "nil")) {
            continue;
        }
        const tClassInfo* declared = property->ObjectClass();
        const tCustomPropertyEntry* entry = declared ? FindCustomPropertyEntry(*declared) : nullptr;
        const std::vector<std::string> block = CollectBlock(lines, line, next);
        TPersistent* held = property->GetObject ? property->GetObject(object) : nullptr;
        if (entry) {
            if (!entry->ReadFromStrings) {
                throw EObjectStorageError(
                    "Attempted to load a custom multi-line property when no ReadFromStrings "
                    "function exists for that type (" +
                    declared->ClassName() + ")");
            }
            entry->ReadFromStrings(held, block);
        } else if (held) {
            ReadObjectProperties(*held, block);
        }
    }
}

void ParseDefinitionLines(const std::vector<std::string>& lines, const tDefinitionHandler& onDefinition) {
    enum { ExpectClass, ExpectBegin, InBody } state = ExpectClass;
    std::string className;
    std::vector<std::string> body;
    for (const std::string& line : lines) {
        switch (state) {
        case ExpectClass:
            // Even an empty line: a blank line after "end" swallows the next definition.
            className = Normalised(line);
            state = ExpectBegin;
            break;
        case ExpectBegin:
            if (Normalised(line) == "begin") {
                body.clear();
                state = InBody;
            }
            break;
        case InBody:
            if (Normalised(line) == "end") {
                onDefinition(className, body);
                body.clear();
                state = ExpectClass;
            } else {
                body.push_back(line);
            }
            break;
        }
    }
}

void ReadDefinitionLines(const std::vector<std::string>& lines, const std::string& sourceName) {
    ParseDefinitionLines(lines, [&](const std::string& className, const std::vector<std::string>& body) {
        if (tResource* resource = CreateResourceOfClass(className, sourceName)) {
            ReadObjectProperties(*resource, body);
        }
    });
}

void ReadStringListFromStrings(TPersistent* object, const std::vector<std::string>& lines) {
    auto* list = dynamic_cast<TStringList*>(object);
    if (!list) {
        return;
    }
    list->Clear();
    for (const std::string& line : lines) {
        const std::size_t first = line.find('\'');
        if (first == std::string::npos) {
            continue;
        }
        const std::string_view rest = std::string_view(line).substr(first + 1);
        const std::size_t last = rest.rfind('\'');
        list->Add(std::string(last == std::string_view::npos ? std::string_view() : rest.substr(0, last)));
    }
}

void WriteStringListToStrings(TPersistent* object, std::vector<std::string>& lines) {
    if (const auto* list = dynamic_cast<const TStringList*>(object)) {
        for (const std::string& item : *list) {
            lines.push_back("'" + item + "'");
        }
    }
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

/// The hexadecimal digits at the end of the token; only the low eight bits are kept.
std::uint8_t HexTokenByte(std::string_view token) {
    std::size_t start = token.size();
    while (start > 0 && HexDigit(token[start - 1]) >= 0) {
        --start;
    }
    unsigned value = 0;
    for (std::size_t i = start; i < token.size(); ++i) {
        value = ((value << 4) | static_cast<unsigned>(HexDigit(token[i]))) & 0xFFu;
    }
    return static_cast<std::uint8_t>(value);
}
} // namespace

void ReadBinaryFromStrings(TPersistent* object, const std::vector<std::string>& lines) {
    auto* binary = dynamic_cast<tBinaryProperty*>(object);
    if (!binary) {
        return;
    }
    constexpr int MaxTokensPerLine = 64;
    TMemoryStream stream;
    for (const std::string& raw : lines) {
        std::string_view line = TrimControls(raw);
        int tokens = 0;
        while (!line.empty() && tokens < MaxTokensPerLine) {
            const std::size_t blank = line.find(' ');
            const std::string_view token = blank == std::string_view::npos ? line : line.substr(0, blank);
            const std::uint8_t byte = HexTokenByte(token);
            stream.WriteBuffer(&byte, 1);
            ++tokens;
            line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        }
    }
    stream.SetPosition(0);
    if (binary->OnReadData) {
        binary->OnReadData(stream);
    }
}

void WriteBinaryToStrings(TPersistent* object, std::vector<std::string>& lines) {
    auto* binary = dynamic_cast<tBinaryProperty*>(object);
    if (!binary || !binary->OnWriteData) {
        return;
    }
    TMemoryStream stream;
    binary->OnWriteData(stream);
    const std::vector<std::uint8_t>& bytes = stream.Bytes();
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        line += hex;
        if (i % 16 == 15) {
            lines.push_back(line);
            line.clear();
        } else {
            line += ' ';
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
}
