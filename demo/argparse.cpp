// The shared option parser. Values are read strictly, whole argument or nothing, without
// the C library's locale or its leniencies (leading blanks, a plus sign, hexadecimal,
// "nan", exponents), so a typo is refused instead of turning into some other setting.
#include "demo/argparse.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits only, optionally after a minus sign: no blanks, no plus sign, no other base. A
// number too large for a long reads as the largest one, so the range check refuses it.
bool readWhole(const char* begin, const char* end, long* out)
{
    // The sign is only noted here, because from_chars below parses it itself. What matters now is
    // that digits skips it, so "-" alone and empty text both leave nothing to read and are
    // refused.
    const bool negative = begin != end && *begin == '-';
    const char* digits = negative ? begin + 1 : begin;
    if (digits == end)
        return false;
    for (const char* p = digits; p != end; ++p)
        if (!isDigit(*p))
            return false;
    // from_chars stops at the end of the number even when it is out of range, but then leaves *out
    // unwritten. The limit is stored by hand, and last still equals end, so "99999999999999999999"
    // returns true and is turned down by the caller's range check, whose message names the allowed
    // bounds.
    const auto [last, error] = std::from_chars(begin, end, *out);
    if (error == std::errc::result_out_of_range)
        *out = negative ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
    return last == end;
}

// Digits with at most one decimal point and at least one digit: "12", "12.5", ".5", "3.".
bool readDecimal(const char* text, double* out)
{
    const char* end = text + std::strlen(text);
    int digits = 0, points = 0;
    for (const char* p = text; p != end; ++p) {
        if (isDigit(*p))
            ++digits;
        else if (*p == '.')
            ++points;
        else
            return false;
    }
    // "." has no digit and "1.2.3" has two points, so both stop here. A minus sign was already
    // refused in the loop, so no negative number gets through.
    if (digits == 0 || points > 1)
        return false;
    const auto [last, error] = std::from_chars(text, end, *out, std::chars_format::fixed);
    return error == std::errc() && last == end;
}

// Formats a bound for a message: %g drops trailing zeros, so 38.0 prints as "38" and 12.5 as
// "12.5".
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "--mode \"1280\": expected WxH, such as 1280x720"
bool refuse(ArgReader* reader, const std::string& expected)
{
    // Before argNext has returned an option, the index is -1 and must not be used on the table.
    // The value is appended as a C string, so callers go through valueOf first to make it
    // non-null.
    const char* name = reader->option >= 0 ? reader->options[reader->option].name : "argument";
    reader->error = std::string(name) + " \"" + reader->value + "\": expected " + expected;
    return false;
}

// The option's value, or "" for a switch, so a reader called on one refuses instead of crashing.
const char* valueOf(ArgReader* reader)
{
    if (!reader->value)
        reader->value = "";
    return reader->value;
}

// Returns the table index, or -1. The name need not end at length: for "--mode=1280x720" only the
// first 6 characters are compared. Because lengths must match too, "--st" does not select
// "--stats"; abbreviations are unknown options.
int findOption(const ArgReader* reader, const char* name, size_t length)
{
    for (int i = 0; i < reader->optionCount; ++i) {
        const ArgOption& o = reader->options[i];
        for (const char* spelling : {o.name, o.alias})
            if (spelling && std::strlen(spelling) == length && std::strncmp(spelling, name, length) == 0)
                return i;
    }
    return -1;
}

} // namespace

ArgStep argNext(ArgReader* reader)
{
    // Cleared on each call, so after Help, End or Bad no option or value from the previous step
    // remains. The error text is not cleared.
    reader->option = -1;
    reader->value = nullptr;
    if (reader->next >= reader->argc)
        return ArgStep::End;
    const char* arg = reader->argv[reader->next++];

    // Tested before the table lookup, so a program's table needs no help entry. An "-h" standing
    // where an option's value is expected is consumed as that value and never gets here.
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)
        return ArgStep::Help;
    if (arg[0] != '-') {
        reader->error = std::string("unexpected argument \"") + arg + "\"";
        return ArgStep::Bad;
    }
    // "--opt=value": the name ends at the first '='.
    const char* equals = startsWith(arg, "--") ? std::strchr(arg, '=') : nullptr;
    // For "--mode=1280x720" the length is 6 and the value starts at offset 7. With a single dash
    // the '=' is not split off, so "-V=1" is looked up whole.
    const size_t nameLength = equals ? size_t(equals - arg) : std::strlen(arg);
    const std::string name(arg, nameLength);
    const int index = findOption(reader, arg, nameLength);
    if (index < 0) {
        reader->error = "unknown option \"" + name + "\"";
        return ArgStep::Bad;
    }
    const ArgOption& option = reader->options[index];
    if (!option.valueName) {
        if (equals) {
            reader->error = name + " takes no value";
            return ArgStep::Bad;
        }
    } else if (equals) {
        // "--mode=" gives an empty value rather than a missing one; the readers then refuse it.
        reader->value = equals + 1;
    } else if (reader->next < reader->argc && !startsWith(reader->argv[reader->next], "--")) {
        // Advancing next consumes the value, so it is not read again as an option. A single dash
        // is let through: "--start -5" reaches the reader, which refuses the number with the range
        // in its message.
        reader->value = reader->argv[reader->next++];
    } else {
        reader->error = name + " needs a value (" + option.valueName + ")";
        return ArgStep::Bad;
    }
    reader->option = index;
    return ArgStep::Option;
}

bool argSize(ArgReader* reader, int minWidth, int minHeight, int maxWidth, int maxHeight, int* width, int* height)
{
    const char* text = valueOf(reader);
    const char* x = std::strpbrk(text, "xX");
    const char* end = text + std::strlen(text);
    long w = 0, h = 0;
    // The text splits at the first x, so "1280x720x2" fails on the second half, "720x2". Minus
    // signs are caught here so that "-5x100" is answered with the expected form, not the range.
    if (!x || *text == '-' || x[1] == '-' || !readWhole(text, x, &w) || !readWhole(x + 1, end, &h))
        return refuse(reader, "WxH, such as 1280x720");
    // Compared as long, before the conversion to int, so a huge side cannot wrap into the range.
    if (w < minWidth || h < minHeight || w > maxWidth || h > maxHeight)
        return refuse(reader, "a size from " + std::to_string(minWidth) + "x" + std::to_string(minHeight) + " to " +
                                  std::to_string(maxWidth) + "x" + std::to_string(maxHeight));
    *width = int(w);
    *height = int(h);
    return true;
}

bool argAspect(ArgReader* reader, int* choice)
{
    // The position in this list is the number stored in *choice, so reordering it changes what
    // callers receive.
    static constexpr const char* names[] = {"4:3", "16:10", "16:9"};
    const char* text = valueOf(reader);
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(text, names[i]) == 0) {
            *choice = i;
            return true;
        }
    return refuse(reader, "4:3, 16:10 or 16:9");
}

bool argBlocks(ArgReader* reader, double low, double high, double* blocks)
{
    double value = 0.0;
    if (!readDecimal(valueOf(reader), &value) || value < low || value > high)
        return refuse(reader, "a block number from " + number(low) + " to " + number(high));
    *blocks = value;
    return true;
}

bool argInt(ArgReader* reader, int low, int high, int* value)
{
    const char* text = valueOf(reader);
    long v = 0;
    // When low is not negative even "-0" is refused; with a negative low it reads as 0. Both
    // bounds are inclusive.
    if ((*text == '-' && low >= 0) || !readWhole(text, text + std::strlen(text), &v) || v < low || v > high)
        return refuse(reader, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    *value = int(v);
    return true;
}

bool argText(ArgReader* reader, std::string* text)
{
    const char* value = valueOf(reader);
    if (!*value)
        return refuse(reader, "a value that is not empty");
    *text = value;
    return true;
}

std::string argErrorLine(const char* program, const std::string& error)
{
    return std::string(program) + ": " + error + "; try --help";
}
