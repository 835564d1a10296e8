// The line format of the game's hand-written text files (input scripts, recordings): a '#'
// starts a comment, words are separated by blanks, and lines with no word are skipped.
#pragma once

#include <string_view>
#include <vector>

namespace ss {

class WordLines {
public:
    explicit WordLines(std::string_view text) : rest_(text) {}

    // Moves to the next line that holds a word; false once the text is used up.
    bool Next() {
        while (!rest_.empty()) {
            ++lineNumber_;
            const size_t newline = rest_.find('\n');
            std::string_view line = rest_.substr(0, newline);
            rest_ =
                newline == std::string_view::npos ? std::string_view() : rest_.substr(newline + 1);
            if (const size_t hash = line.find('#'); hash != std::string_view::npos)
                line = line.substr(0, hash);
            Split(line);
            if (!words_.empty()) return true;
        }
        return false;
    }

    const std::vector<std::string_view>& words() const { return words_; }

    // Counts every line read so far, blank and comment lines too, so that a message can
    // name the place in the file; past the end it is the file's last line.
    int lineNumber() const { return lineNumber_; }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

    void Split(std::string_view line) {
        words_.clear();
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && IsBlank(line[i])) ++i;
            const size_t start = i;
            while (i < line.size() && !IsBlank(line[i])) ++i;
            if (i > start) words_.push_back(line.substr(start, i - start));
        }
    }

    std::string_view rest_;
    int lineNumber_ = 0;
    std::vector<std::string_view> words_;
};

}  // namespace ss
