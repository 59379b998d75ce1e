/*
 * Reads a Prometheus instant query's JSON in one forward pass, without building a tree of it.
 * readServerAnswer walks the top object, readData its "data" and readSample one series, all
 * sharing one JsonReader whose position and failure flag carry on from one to the next. A reader
 * function returns false both at a normal end and on a fault, so callers ask failed() where the
 * two must be told apart. The more exact fault words are set before the reader is failed, and
 * readServerAnswer uses general ones where there are none. A fault of any kind empties the
 * samples, so a caller gets a whole answer or words.
 */
#include "remote/server_answer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

namespace vistrel {

namespace {

// Deeper than any answer of the API nests: a value nested further is refused, so that a hostile
// answer of brackets cannot run the stack out.
constexpr int kMaxDepth = 32;

// A strict reader of JSON (RFC 8259) that pulls the values the API's answer holds, one at a
// time. The first fault stops it: every later call then fails too.
class JsonReader {
public:
    // The reader keeps a view, so the text must outlive it.
    explicit JsonReader(std::string_view text) : m_text(text) {}

    bool failed() const { return m_failed; }
    // Returns false so that a reading function can set the flag and give up in one statement.
    bool fail() {
        m_failed = true;
        return false;
    }

    // Whether only blanks are left.
    bool atEnd() {
        skipBlanks();
        return !m_failed && m_at == m_text.size();
    }

    // Moves past blanks but leaves the character itself unread. The zero it gives at the end of
    // the text or after a fault matches no bracket, quote or comma, so expect fails on it.
    char peekKind() {
        skipBlanks();
        return m_failed || m_at == m_text.size() ? '\0' : m_text[m_at];
    }

    bool beginObject() { return expect('{'); }
    bool beginArray() { return expect('['); }

    // The next member's key of an object begun, or false at its end (or on a fault).
    bool nextKey(std::string& key, bool& first) {
        // At the closing brace nextItem has already consumed it, and the object is done without a
        // fault.
        if (!nextItem('}', first)) {
            return false;
        }
        return readString(key) && expect(':');
    }
    // Whether an array begun has another element (false at its end, or on a fault).
    bool nextElement(bool& first) { return nextItem(']', first); }

    // Decodes the escapes while copying. On a fault, out may hold the part read so far, so it
    // counts only where the result is true.
    bool readString(std::string& out) {
        out.clear();
        if (!expect('"')) {
            return false;
        }
        for (;;) {
            if (m_at == m_text.size()) {
                return fail();
            }
            const char c = m_text[m_at++];
            if (c == '"') {
                return true;
            }
            // JSON wants control characters escaped: a bare line break inside a string is a fault,
            // while "\n" written as an escape is taken.
            if (static_cast<unsigned char>(c) < 0x20) {
                return fail();
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at == m_text.size()) {
                return fail();
            }
            const char escaped = m_text[m_at++];
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out += escaped;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                if (!readEscapedCharacter(out)) {
                    return fail();
                }
                break;
            default:
                return fail();
            }
        }
    }

    // Checks the number's grammar by hand before converting it, since std::from_chars also takes
    // texts such as "inf" and "nan", which JSON does not have.
    bool readNumber(double& out) {
        skipBlanks();
        const std::size_t start = m_at;
        const auto digits = [this] {
            const std::size_t from = m_at;
            while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
                ++m_at;
            }
            return m_at - from;
        };
        if (m_at < m_text.size() && m_text[m_at] == '-') {
            ++m_at;
        }
        const std::size_t intStart = m_at;
        const std::size_t intDigits = digits();
        // "0" and "0.5" pass, while "01" has two digits with a leading zero and is refused, as is
        // a lone "-".
        if (intDigits == 0 || (intDigits > 1 && m_text[intStart] == '0')) {
            return fail();
        }
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            ++m_at;
            if (digits() == 0) {
                return fail();
            }
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-')) {
                ++m_at;
            }
            if (digits() == 0) {
                return fail();
            }
        }
        const auto [end, error] = std::from_chars(m_text.data() + start, m_text.data() + m_at, out);
        if (error == std::errc::result_out_of_range) {
            out = std::numeric_limits<double>::infinity();
            return true;
        }
        return (error == std::errc() && end == m_text.data() + m_at) || fail();
    }

    // Skips one value of any kind.
    bool skipValue(int depth = 0) {
        // The value asked for is at depth 0 and what it holds at one more, so depth 32 is still
        // read and depth 33 refused. As the function calls itself for each level, this bounds the
        // stack it uses.
        if (depth > kMaxDepth) {
            return fail();
        }
        std::string text;
        double number = 0;
        // peekKind has skipped the blanks, so word can compare from m_at at once. Anything that
        // opens no other kind goes to readNumber, which refuses what is no number.
        switch (peekKind()) {
        case '{': {
            beginObject();
            bool first = true;
            while (nextKey(text, first)) {
                if (!skipValue(depth + 1)) {
                    return false;
                }
            }
            // The loop ends at the closing brace and on a fault alike; the flag tells which it
            // was.
            return !m_failed;
        }
        case '[': {
            beginArray();
            bool first = true;
            while (nextElement(first)) {
                if (!skipValue(depth + 1)) {
                    return false;
                }
            }
            return !m_failed;
        }
        case '"':
            return readString(text);
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return readNumber(number);
        }
    }

private:
    void skipBlanks() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                        m_text[m_at] == '\n' || m_text[m_at] == '\r')) {
            ++m_at;
        }
    }

    bool expect(char c) {
        if (peekKind() != c) {
            return fail();
        }
        ++m_at;
        return true;
    }

    // What follows the word is not looked at here: "truex" gets past this point, and the "x" then
    // fails where a comma, a closing bracket or the end is wanted.
    bool word(std::string_view text) {
        if (m_text.substr(m_at, text.size()) != text) {
            return fail();
        }
        m_at += text.size();
        return true;
    }

    // Steps to the next item of an object or array, the caller's first telling whether a comma is
    // due. For "[1,2]" the first call wants none and clears first, the second consumes the comma,
    // and the third finds the bracket, consumes it and returns false. "[]" ends at the first call.
    bool nextItem(char close, bool& first) {
        if (m_failed) {
            return false;
        }
        if (peekKind() == close) {
            ++m_at;
            return false;
        }
        if (!first && !expect(',')) {
            return false;
        }
        first = false;
        if (peekKind() == close) {
            return fail(); // a trailing comma
        }
        return !m_failed;
    }

    bool readHex4(std::uint32_t& out) {
        // m_at never passes the end of the text, so this subtraction cannot wrap around.
        if (m_text.size() - m_at < 4) {
            return false;
        }
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            out <<= 4;
            if (c >= '0' && c <= '9') {
                out |= static_cast<std::uint32_t>(c - '0');
            } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
                out |= static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    // A \uXXXX escape (after the "u"), and its low half where it is a surrogate pair, as UTF-8.
    bool readEscapedCharacter(std::string& out) {
        std::uint32_t code = 0;
        if (!readHex4(code)) {
            return false;
        }
        // The low half of a surrogate pair is no character by itself, so meeting one first is a
        // fault.
        if (code >= 0xdc00 && code <= 0xdfff) {
            return false;
        }
        if (code >= 0xd800 && code <= 0xdbff) {
            std::uint32_t low = 0;
            if (m_text.substr(m_at, 2) != "\\u") {
                return false;
            }
            m_at += 2;
            if (!readHex4(low) || low < 0xdc00 || low > 0xdfff) {
                return false;
            }
            code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
        }
        const auto put = [&out](std::uint32_t byte) { out += static_cast<char>(byte); };
        // The size of the code decides how many UTF-8 bytes it takes, one to four; the first byte
        // tells the count and the others carry six bits each. 0xe9 gives 0xc3 0xa9, and 0x1f600
        // gives 0xf0 0x9f 0x98 0x80.
        if (code < 0x80) {
            put(code);
        } else if (code < 0x800) {
            put(0xc0 | (code >> 6));
            put(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            put(0xe0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3f));
            put(0x80 | (code & 0x3f));
        } else {
            put(0xf0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3f));
            put(0x80 | ((code >> 6) & 0x3f));
            put(0x80 | (code & 0x3f));
        }
        return true;
    }

    std::string_view m_text;
    // The next character to read: it only moves forward, and stays at most the text's size.
    std::size_t m_at = 0;
    // Once set it is never cleared, so a fault deep in a nested value also ends the loops around
    // it.
    bool m_failed = false;
};

// A sample's value as the API writes it: a decimal text, "NaN", "+Inf" or "-Inf".
std::optional<double> valueOf(std::string_view text) {
    // The special values are matched by their exact spelling, as std::from_chars takes no leading
    // plus sign.
    if (text == "NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (text == "+Inf" || text == "Inf") {
        return std::numeric_limits<double>::infinity();
    }
    if (text == "-Inf") {
        return -std::numeric_limits<double>::infinity();
    }
    // Requires a digit or a point after the sign, which keeps out the other spellings that
    // std::from_chars would accept, such as "-nan" or "infinity".
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || !((digits[0] >= '0' && digits[0] <= '9') || digits[0] == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range && end == text.data() + text.size()) {
        return text.starts_with('-') ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    }
    // The whole text must be the number: "12abc" converts to 12 but stops early, and so is
    // refused.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The general fault, for where no more exact words were set.
constexpr std::string_view kNotTheApi = "the answer is not the server's JSON";

// One element of the result array: {"metric": {...}, "value": [time, "value"]}.
bool readSample(JsonReader& json, ServerSample& sample, std::string& fault) {
    if (!json.beginObject()) {
        return false;
    }
    bool hasMetric = false;
    bool hasValue = false;
    std::string key;
    bool first = true;
    while (json.nextKey(key, first)) {
        if (key == "metric") {
            // A second "metric" would add its labels to those of the first, so it is refused
            // rather than merged.
            if (hasMetric || !json.beginObject()) {
                return json.fail();
            }
            hasMetric = true;
            std::string name;
            bool firstLabel = true;
            while (json.nextKey(name, firstLabel)) {
                std::string value;
                if (!json.readString(value)) {
                    return false;
                }
                sample.labels.emplace_back(std::move(name), std::move(value));
            }
        } else if (key == "value") {
            if (hasValue || !json.beginArray()) {
                return json.fail();
            }
            hasValue = true;
            bool firstPart = true;
            std::string text;
            // Wants exactly two elements, a bare number and then a string. The third nextElement
            // has to return false, as it does at the closing bracket, but it also does so on a
            // fault, hence the question to failed() after it.
            if (!json.nextElement(firstPart) || !json.readNumber(sample.time) ||
                !json.nextElement(firstPart) || !json.readString(text) ||
                json.nextElement(firstPart) || json.failed()) {
                return json.fail();
            }
            const std::optional<double> value = valueOf(text);
            if (!value) {
                // The words go in before the reader fails: readServerAnswer keeps a fault it finds
                // and puts the general one only in place of an empty one.
                fault = "the server gives a value that is no number";
                return json.fail();
            }
            sample.value = *value;
        } else if (key == "histogram" || key == "histograms") {
            fault = "the server gives a histogram where a number was asked for";
            return json.fail();
        } else if (!json.skipValue()) {
            return false;
        }
    }
    // A sample without labels or without a value is refused, but an empty "metric" object counts
    // as present.
    if (json.failed() || !hasMetric || !hasValue) {
        return json.fail();
    }
    // label() searches by halves and relies on this order. Sorting also puts equal names side by
    // side, where one look at neighbours finds a label given twice.
    std::sort(sample.labels.begin(), sample.labels.end());
    const auto twice =
        std::adjacent_find(sample.labels.begin(), sample.labels.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; });
    if (twice != sample.labels.end()) {
        fault = "the server gives a series with a label twice";
        return json.fail();
    }
    return true;
}

// "data": {"resultType": "vector", "result": [...]}
bool readData(JsonReader& json, ServerAnswer& answer, std::string& type) {
    if (!json.beginObject()) {
        return false;
    }
    std::string key;
    bool first = true;
    bool hasResult = false;
    while (json.nextKey(key, first)) {
        if (key == "resultType") {
            if (!json.readString(type)) {
                return false;
            }
        } else if (key == "result" && json.peekKind() == '[') {
            if (hasResult) {
                return json.fail();
            }
            hasResult = true;
            json.beginArray();
            bool firstSample = true;
            while (json.nextElement(firstSample)) {
                ServerSample sample;
                if (!readSample(json, sample, answer.fault)) {
                    return false;
                }
                answer.samples.push_back(std::move(sample));
            }
        } else if (!json.skipValue()) {
            return false;
        }
    }
    return !json.failed() && (hasResult || json.fail());
}

} // namespace

// A binary search, correct only while labels are sorted by name as readSample leaves them. The
// view points into this sample and must not outlive it.
std::string_view ServerSample::label(std::string_view name) const {
    const auto at = std::lower_bound(labels.begin(), labels.end(), name,
                                     [](const auto& l, std::string_view n) { return l.first < n; });
    return at != labels.end() && at->first == name ? std::string_view(at->second)
                                                   : std::string_view();
}

std::string shownServerText(std::string_view text, std::size_t limit) {
    std::string out;
    for (const char c : text) {
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        out += byte >= 0x20 && byte < 0x7f ? c : '?';
    }
    return out;
}

ServerAnswer readServerAnswer(std::string_view body) {
    ServerAnswer answer;
    JsonReader json(body);
    std::string status;
    std::string error;
    std::string warning;
    std::string type;
    bool hasData = false;
    std::string key;
    bool first = true;
    // An empty body, or an HTML page from something else at that address, ends here.
    if (json.peekKind() != '{') {
        answer.fault = std::string(kNotTheApi);
        return answer;
    }
    json.beginObject();
    while (json.nextKey(key, first)) {
        if (key == "status") {
            // The result may be ignored: after a fault the loop's nextKey returns false, and
            // failed() is asked once the loop is over.
            json.readString(status);
        } else if (key == "error") {
            json.readString(error);
        } else if (key == "warnings" && json.peekKind() == '[') {
            json.beginArray();
            bool firstWarning = true;
            std::string text;
            while (json.nextElement(firstWarning)) {
                // The first warning is kept for the row's words, but the others must still be read
                // to get past them.
                if (json.readString(text) && warning.empty()) {
                    // An empty warning gets words of its own, since an empty text stands for no
                    // warning further down.
                    warning = text.empty() ? std::string("(no words)") : text;
                }
            }
        } else if (key == "data" && json.peekKind() == '{') {
            // A second "data" would add its samples to those of the first, so the whole answer is
            // refused.
            if (hasData) {
                json.fail();
                break;
            }
            hasData = true;
            readData(json, answer, type);
        } else {
            json.skipValue();
        }
    }
    // atEnd refuses anything but blanks after the closing brace, such as a second object.
    const bool whole = !json.failed() && json.atEnd();
    // The order of these checks decides which fault is told. A broken text comes first, since its
    // status cannot be relied on; then the server's own error, whose words say more than the lack
    // of data that may come with it; then a warning, which spoils even a successful answer; and
    // last the shape of the data.
    if (!whole || (status != "success" && status != "error")) {
        if (answer.fault.empty()) {
            answer.fault = std::string(kNotTheApi);
        }
    } else if (status == "error") {
        answer.fault = error.empty()
                           ? std::string("the server answers with an error")
                           : "the server answers with an error: " + shownServerText(error);
    } else if (!warning.empty()) {
        answer.fault = "the server warns: " + shownServerText(warning);
    } else if (!hasData) {
        answer.fault = std::string(kNotTheApi);
    } else if (type != "vector") {
        answer.fault = "the server's answer is no instant vector";
    }
    if (!answer.fault.empty()) {
        // Samples read before the fault turned up are dropped, so that no caller takes a part for
        // the whole.
        answer.samples.clear();
    }
    return answer;
}

} // namespace vistrel
