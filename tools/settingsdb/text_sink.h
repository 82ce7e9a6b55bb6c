#pragma once
// Where a command writes its text. It gathers what it is given and hands it on whole at each flush,
// so that a console is never given part of a character; one that flushes at each line's end shows
// each message as soon as it is complete. Without a writer it only gathers (tests read it).
#include <functional>
#include <string>
#include <string_view>

namespace settingsdb {

class TextSink {
public:
    // Takes all of the text, or returns false (with errno saying why, where there is one).
    using Writer = std::function<bool(std::string_view text)>;

    TextSink() = default;
    TextSink(Writer writer, bool flushAtLineEnd) : writer_(std::move(writer)), flushAtLineEnd_(flushAtLineEnd) {}
    ~TextSink() { flush(); }
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    TextSink& operator<<(std::string_view text) {
        gathered_.append(text);
        if (flushAtLineEnd_ && !text.empty() && text.back() == '\n') flush();
        return *this;
    }
    // False when the writer did not take what was gathered (which is dropped all the same).
    bool flush() {
        if (!writer_ || gathered_.empty()) return true;
        const bool written = writer_(gathered_);
        gathered_.clear();
        return written;
    }
    // What was written to it since the last flush: everything, without a writer.
    const std::string& text() const { return gathered_; }

private:
    Writer writer_;
    bool flushAtLineEnd_ = false;
    std::string gathered_;
};

}  // namespace settingsdb
