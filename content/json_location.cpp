// A forgiving scanner over JSON text that walks a JSON pointer to the line where its value
// starts. It descends only along the pointer and skips every other value iteratively, so
// deeply nested input costs no stack.
#include "content/json_location.h"

#include "content/load_failure.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_set>
#include <vector>

namespace ss::content {

namespace {

// Editors may start a UTF-8 file with a byte-order mark; the parser skips it, and so must
// everything that counts lines and columns in the same text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Gives the index of the first byte to scan or count: 3 behind a byte-order mark, otherwise 0.
// Scanner and PositionOfOffset both begin here, so a mark does not shift a column, while offsets
// still count from the real start of the text.
size_t TextStart(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

// A cursor over text it does not own: text_ is a view, so the text must outlive the scanner. Peek
// gives '\0' at the end, which lets callers test the next character without asking AtEnd first.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text), pos_(TextStart(text)) {}

    size_t pos() const { return pos_; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    // Has no bound of its own, so text that is cut off can leave pos_ past the end; AtEnd compares
    // with >= and still reports the end then.
    void Advance() { ++pos_; }

    void SkipSpace() {
        while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' ||
                            text_[pos_] == '\r')) {
            ++pos_;
        }
    }

    // At an opening quote: the decoded string (escapes other than \uXXXX kept as their
    // character; \u escapes in the Basic Multilingual Plane become UTF-8).
    std::string ReadString() {
        std::string out;
        Advance();
        while (!AtEnd() && Peek() != '"') {
            char c = Peek();
            Advance();
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            // The character behind a backslash is consumed whatever it is, so an escaped quote
            // does not end the loop. Quote, backslash and slash escapes all land in the default
            // case and stand for themselves.
            const char e = Peek();
            Advance();
            switch (e) {
                case 'n':
                    out.push_back('\n');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'u':
                    AppendUnicode(out);
                    break;
                default:
                    out.push_back(e);
                    break;
            }
        }
        Advance();
        return out;
    }

    // Skips one value of any kind.
    void SkipValue() {
        const char c = Peek();
        if (c == '"') {
            SkipString();
        } else if (c == '{' || c == '[') {
            // One counter serves both bracket kinds, which is enough for well-formed text: over
            // [1,{"a":2}] it goes 1, 2, 1, 0 and the scan stops just behind the last bracket.
            // Strings are skipped whole so that a bracket inside one is not counted.
            int depth = 0;
            while (!AtEnd()) {
                const char d = Peek();
                if (d == '"') {
                    SkipString();
                    continue;
                }
                Advance();
                if (d == '{' || d == '[') ++depth;
                if ((d == '}' || d == ']') && --depth == 0) return;
            }
        } else {
            // A number or literal has no closing mark, so it runs up to the next comma, closing
            // bracket or space, which is left for the caller.
            while (!AtEnd() && Peek() != ',' && Peek() != '}' && Peek() != ']' && Peek() != ' ' &&
                   Peek() != '\n' && Peek() != '\t' && Peek() != '\r') {
                Advance();
            }
        }
    }

private:
    void SkipString() {
        Advance();
        while (!AtEnd() && Peek() != '"') {
            // A backslash takes the next character along, so an escaped quote does not end the
            // string and an escaped backslash does not hide the closing quote.
            if (Peek() == '\\') Advance();
            Advance();
        }
        Advance();
    }

    void AppendUnicode(std::string& out) {
        if (pos_ + 4 > text_.size()) return;
        unsigned code = 0;
        std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
        pos_ += 4;
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    std::string_view text_;
    size_t pos_;
};

// Splits a JSON pointer at its slashes and undoes the escapes: "/a~1b/0" gives "a/b" and "0". The
// loop runs one step past the end so that the last token is pushed too. An empty pointer gives no
// tokens and so means the whole document.
std::vector<std::string> PointerTokens(std::string_view pointer) {
    std::vector<std::string> tokens;
    if (pointer.empty()) return tokens;
    if (pointer.front() == '/') pointer.remove_prefix(1);
    std::string current;
    for (size_t i = 0; i <= pointer.size(); ++i) {
        if (i == pointer.size() || pointer[i] == '/') {
            tokens.push_back(std::move(current));
            current.clear();
        } else if (pointer[i] == '~' && i + 1 < pointer.size()) {
            // Each escape is replaced in a single pass, so "~01" becomes "~1" and is not taken for
            // an escaped slash a second time.
            current.push_back(pointer[++i] == '1' ? '/' : '~');
        } else {
            current.push_back(pointer[i]);
        }
    }
    return tokens;
}

// Moves the scanner from a container's opening bracket to the start of the member or
// element named by token; false (scanner anywhere) when there is none.
bool Descend(Scanner& s, const std::string& token) {
    const char open = s.Peek();
    if (open != '{' && open != '[') return false;
    size_t wanted = 0;
    if (open == '[') {
        auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), wanted);
        // The token must be a number to its last character; a member name or "2x" finds nothing in
        // an array.
        if (ec != std::errc() || ptr != token.data() + token.size()) return false;
    }
    s.Advance();
    for (size_t index = 0;; ++index) {
        s.SkipSpace();
        if (s.AtEnd() || s.Peek() == '}' || s.Peek() == ']') return false;
        bool match = open == '[' && index == wanted;
        if (open == '{') {
            if (s.Peek() != '"') return false;
            match = s.ReadString() == token;
            s.SkipSpace();
            if (s.Peek() != ':') return false;
            s.Advance();
            s.SkipSpace();
        }
        if (match) return true;
        s.SkipValue();
        s.SkipSpace();
        // Without a comma the container is finished, so an index past the last element ends here.
        if (s.Peek() != ',') return false;
        s.Advance();
    }
}

// One open container on the way down, while scanning for repeated names.
struct Frame {
    bool object = false;
    bool expectKey = true;
    size_t index = 0;
    std::string key;  // the member being read
    std::unordered_set<std::string>
        keys;  // names seen so far: one look-up each, whatever the count
};

// Every frame but the last adds the step taken through it, its current key or index, and `last`
// names the member in the innermost one. Inside {"a":[{},{"b":1}]} the frames give "/a", then
// "/a/1", then "/a/1/b".
std::string PointerOf(const std::vector<Frame>& frames, const std::string& last) {
    std::string pointer;
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        pointer = frames[i].object ? PointerAppend(pointer, frames[i].key)
                                   : PointerAppend(pointer, frames[i].index);
    }
    return PointerAppend(pointer, last);
}

}  // namespace

// Makes one pass with its own stack of open containers, so deep nesting uses heap and not call
// stack. In {"a":1,"b":{"a":2},"a":3} the inner "a" is checked against its own frame's names, and
// the third one is returned as "/a" with the offset of its opening quote.
std::optional<DuplicateKey> FindDuplicateKey(std::string_view text) {
    Scanner s(text);
    std::vector<Frame> frames;
    while (true) {
        s.SkipSpace();
        if (s.AtEnd()) return std::nullopt;
        const char c = s.Peek();
        if (c == '{' || c == '[') {
            Frame& f = frames.emplace_back();
            f.object = c == '{';
            s.Advance();
        } else if (c == '}' || c == ']') {
            if (!frames.empty()) frames.pop_back();
            s.Advance();
        } else if (c == ',') {
            if (!frames.empty()) {
                // After a comma an object expects a name again, which is how a string name is told
                // from a string value.
                frames.back().expectKey = frames.back().object;
                ++frames.back().index;
            }
            s.Advance();
        } else if (c == ':') {
            s.Advance();
        } else if (c == '"' && !frames.empty() && frames.back().object && frames.back().expectKey) {
            const size_t at = s.pos();
            Frame& f = frames.back();
            f.key = s.ReadString();
            f.expectKey = false;
            if (!f.keys.insert(f.key).second) return DuplicateKey{PointerOf(frames, f.key), at};
        } else {
            s.SkipValue();
        }
    }
}

TextPosition PositionOfOffset(std::string_view text, size_t offset) {
    TextPosition p{1, 1};
    for (size_t i = TextStart(text); i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

TextPosition PositionOfPointer(std::string_view text, std::string_view pointer) {
    Scanner s(text);
    s.SkipSpace();
    if (s.AtEnd()) return {};
    size_t best = s.pos();
    for (const std::string& token : PointerTokens(pointer)) {
        // A failed Descend leaves the scanner at no useful place, so the walk stops and best keeps
        // the last value reached.
        if (!Descend(s, token)) break;
        best = s.pos();
    }
    return PositionOfOffset(text, best);
}

}  // namespace ss::content
