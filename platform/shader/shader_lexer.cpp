// Tokens of the program language: identifiers, numbers (with an optional exponent and an
// f or h suffix), punctuators, and the two comment forms. Line numbers count '\n' only,
// so a program held in one string is all on line 1.
#include "platform/shader/shader_translate.h"

#include <cctype>
#include <cstring>

namespace
{

// Longest first, so "<=" wins over "<".
constexpr const char* punctuators[] = {"+=", "-=", "*=", "/=", "==", "!=", "<=", ">=", "&&", "||", "++",
                                       "--", "(",  ")",  "{",  "}",  "[",  "]",  ";",  ",",  ".",  ":",
                                       "?",  "+",  "-",  "*",  "/",  "%",  "=",  "<",  ">",  "!"};

// The cast matters because std::isalpha is defined for unsigned char values and EOF; a negative
// plain char, such as a byte of UTF-8 text, would be undefined behaviour.
bool isIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

// Appends to tokens without clearing the list first. On failure error and errorLine are set and
// the tokens found so far stay in the list; on success those two are left untouched.
bool shaderLex(const char* source, std::vector<Token>* tokens, std::string* error, int* errorLine)
{
    const char* p = source;
    int line = 1;
    while (*p) {
        const char c = *p;
        if (c == '\n') {
            ++line;
            ++p;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++p;
            continue;
        }
        // The newline is left in place, so the next pass counts it.
        if (c == '/' && p[1] == '/') {
            while (*p && *p != '\n')
                ++p;
            continue;
        }
        if (c == '/' && p[1] == '*') {
            const int startLine = line;
            p += 2;
            while (*p && !(p[0] == '*' && p[1] == '/')) {
                if (*p == '\n')
                    ++line;
                ++p;
            }
            // Reports the line where the comment opened, not the last line it swallowed.
            if (!*p) {
                *error = "unterminated comment";
                *errorLine = startLine;
                return false;
            }
            p += 2;
            continue;
        }
        if (isIdentStart(c)) {
            const char* start = p;
            while (isIdentChar(*p))
                ++p;
            tokens->push_back({TokenKind::Identifier, std::string(start, p), line});
            continue;
        }
        // A dot starts a number only before a digit: ".5" is a number, but the dot in "v.x" is a
        // punctuator. A leading sign is a token of its own.
        if (isDigit(c) || (c == '.' && isDigit(p[1]))) {
            const char* start = p;
            bool isFloat = false;
            while (isDigit(*p))
                ++p;
            if (*p == '.') {
                isFloat = true;
                ++p;
                while (isDigit(*p))
                    ++p;
            }
            if (*p == 'e' || *p == 'E') {
                // Probes ahead with e, so p moves on only once an exponent digit is found: "1e-3"
                // passes, "2e+" is refused.
                const char* e = p + 1;
                if (*e == '+' || *e == '-')
                    ++e;
                if (!isDigit(*e)) {
                    *error = "malformed number '" + std::string(start, e) + "'";
                    *errorLine = line;
                    return false;
                }
                isFloat = true;
                p = e;
                while (isDigit(*p))
                    ++p;
            }
            // Taken before the suffix is skipped: "2f" yields the text "2", and just the kind
            // FloatNumber tells it from a plain 2.
            std::string text(start, p);
            if (*p == 'f' || *p == 'F' || *p == 'h' || *p == 'H') {
                isFloat = true;
                ++p;
            }
            // Refuses a number that runs into a name: "0x10" is reported as malformed '0x', not
            // split into 0 and x10.
            if (isIdentChar(*p)) {
                *error = "malformed number '" + text + *p + "'";
                *errorLine = line;
                return false;
            }
            tokens->push_back({isFloat ? TokenKind::FloatNumber : TokenKind::IntNumber, text, line});
            continue;
        }
        bool matched = false;
        // The first match wins, so "a+++b" gives "++" and then "+".
        for (const char* punct : punctuators) {
            const size_t n = std::strlen(punct);
            if (std::strncmp(p, punct, n) == 0) {
                tokens->push_back({TokenKind::Punct, punct, line});
                p += n;
                matched = true;
                break;
            }
        }
        if (!matched) {
            *error = c == '#' ? std::string("preprocessor directives are not supported")
                              : std::string("unexpected character '") + c + "'";
            *errorLine = line;
            return false;
        }
    }
    // The parser needs this token: its peek returns the last token for any position past the end.
    tokens->push_back({TokenKind::End, "", line});
    return true;
}
