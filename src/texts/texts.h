#pragma once
// The text table: every text that the game shows in more than one language, by language and
// text code, read from one CSV file with a "Code" column and one column per language:
//
//   Code,EN,ES
//   tu_turno,Your turn,Tu turno
//   ayuda,"Drop a piece,<br>then wait",...     <br> reaches the screen as a line break
//
// The table is built once and only read afterwards. A lookup never fails: a missing code gives
// the code followed by " Key Not Found", an empty text gives "NoTextFound".
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorlix::Texts {

// The stored names of the languages ("EN", "ES", ...) are the enumerators' names.
enum class LanguageCode { EN = 0, ES = 1, FR = 2, PT = 3, RU = 4, DE = 5, IT = 6, ID = 7 };

inline constexpr std::array<LanguageCode, 8> kAllLanguages = {
    LanguageCode::EN, LanguageCode::ES, LanguageCode::FR, LanguageCode::PT,
    LanguageCode::RU, LanguageCode::DE, LanguageCode::IT, LanguageCode::ID};

std::string_view LanguageName(LanguageCode language);
// Exact, case-sensitive enumerator name; nothing for any other text.
std::optional<LanguageCode> ParseLanguageCode(std::string_view name);

// Why a texts file could not be built: the 1-based line and the rule that it breaks.
struct BuildError {
    int line = 0;
    std::string rule;

    // One line: the file's name, the line and the rule.
    std::string Describe(std::string_view fileName) const;
};

class Texts {
  public:
    struct CodeHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using TextMap = std::unordered_map<std::string, std::string, CodeHash, std::equal_to<>>;
    using Table = std::unordered_map<LanguageCode, TextMap>;

    // An empty table: every lookup gives the code followed by " Key Not Found".
    Texts() = default;
    // Builds the table from the whole content of a texts file. A file that cannot be built
    // leaves the table empty and writes one error line naming `fileName`, the line and the rule.
    explicit Texts(std::string_view resource, std::string_view fileName = "Texts");

    // Builds a table without logging. On failure `table` is left empty.
    static std::optional<BuildError> Build(std::string_view resource, Table& table);

    std::string GetText(LanguageCode language, std::string_view textCode) const;

    // The language to start in on this device: Spanish, French, Portuguese and Italian are
    // recognised in the device's language name, every other language gives EN.
    static LanguageCode GetSystemLanguage();
    static LanguageCode GetSystemLanguage(std::string_view systemLanguageName);

    Table texts_;
};

}  // namespace vorlix::Texts
