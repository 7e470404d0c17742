#include "files/answers_file.h"

#include <cstdint>
#include <utility>

#include "console/supplied_keys.h"
#include "console/traps.h"
#include "platform/cp437.h"

namespace {

constexpr std::string_view kQuestionEnd = "? ";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kEnter = '\r';

// The codes Backspace, Enter and Esc: keys to an entry, never held in one.
bool heldByAnEntry(int code) { return code != 8 && code != 13 && code != 27; }

// The next code point of `text` at `pos` (moved past it); -1 for bytes
// that are not UTF-8. Only the shortest form of a code point is one: a
// longer form (0xE0 0x80 0xAE for ".") would let a line carry a character
// that no editor shows as itself, and it is no character, as a surrogate
// or a number past U+10FFFF is none.
long nextCodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int more;
    long cp;
    if ((lead & 0xE0) == 0xC0) {
        more = 1, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, cp = lead & 0x07;
    } else {
        return -1;
    }
    for (int i = 0; i < more; ++i) {
        if (pos == text.size()) return -1;
        const auto c = static_cast<unsigned char>(text[pos++]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    constexpr long kShortestOf[] = {0, 0x80, 0x800, 0x10000};  // the least code point of each length
    if (cp < kShortestOf[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return cp;
}

// The character code whose glyph `cp` is (code 0 for its own symbol); -1
// for none. The glyphs of the control codes count here, unlike for typed
// text: they are what a saved file holds for them.
int codeOfGlyph(long cp) {
    if (cp < 0) return -1;
    std::size_t pos = 0;
    if (cp == nextCodePoint(kNullGlyph, pos)) return 0;
    if (const int code = cp437FromUnicode(static_cast<std::uint32_t>(cp)); code >= 0) return code;
    for (int code = 1; code < 128; ++code) {
        if (code == 32) code = 127;
        if (cp437CodePoint(static_cast<std::uint8_t>(code)) == static_cast<char32_t>(cp)) return code;
    }
    return -1;
}

// The character codes of an answer's glyphs; false when one is no glyph of
// a code that an entry holds.
bool codesOfAnswer(std::string_view answer, std::string& codes) {
    for (std::size_t pos = 0; pos < answer.size();) {
        const int code = codeOfGlyph(nextCodePoint(answer, pos));
        if (code < 0 || !heldByAnEntry(code)) return false;
        codes += static_cast<char>(code);
    }
    return true;
}

}  // namespace

std::string answersFileHeader() { return "# pipehead " PIPEHEAD_VERSION " answers, " + localDateAndTime() + "\n"; }

std::string answerLine(std::string_view prompt, std::string_view entry) {
    std::string line;
    for (const char c : prompt) line += cp437Glyph(static_cast<std::uint8_t>(c));
    line += kQuestionEnd;
    for (const char c : entry) {
        if (c == 0)
            line += kNullGlyph;
        else
            line += cp437Glyph(static_cast<std::uint8_t>(c));
    }
    line += '\n';
    return line;
}

AnswerLines::AnswerLines(std::string_view contents) : rest_(contents) {
    if (rest_.substr(0, kByteOrderMark.size()) == kByteOrderMark) rest_.remove_prefix(kByteOrderMark.size());
}

std::optional<AnswerLine> AnswerLines::next() {
    while (!rest_.empty()) {
        const std::size_t end = rest_.find('\n');
        std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        ++number_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        return AnswerLine{number_, line};
    }
    return std::nullopt;
}

AnswerMatch matchAnswer(std::string_view line, std::string_view prompt) {
    AnswerMatch match;
    std::string_view answer;
    if (const std::size_t end = line.find(kQuestionEnd); end != std::string_view::npos) {
        match.carried = line.substr(0, end + kQuestionEnd.size());
        answer = line.substr(end + kQuestionEnd.size());
    } else if (!line.empty() && line.back() == '?') {
        match.carried = std::string(line) + ' ';
    } else {
        match.carried = line;
        match.fit = AnswerFit::kNoQuestion;
        return match;
    }
    std::string asked;
    for (const char c : prompt) asked += cp437Glyph(static_cast<std::uint8_t>(c));
    asked += kQuestionEnd;
    if (match.carried != asked)
        match.fit = AnswerFit::kOtherQuestion;
    else if (!codesOfAnswer(answer, match.codes))
        match.fit = AnswerFit::kCodeNotHeld;
    return match;
}

AnswersReplay::AnswersReplay(std::string contents)
    : contents_(std::move(contents)), lines_(contents_), hasAnswers_(AnswerLines(contents_).next().has_value()) {}

std::optional<std::string> AnswersReplay::answerFor(std::string_view prompt) {
    if (misfit_) return std::nullopt;
    const std::optional<AnswerLine> line = lines_.next();
    if (!line) return std::nullopt;
    AnswerMatch match = matchAnswer(line->text, prompt);
    if (match.fit != AnswerFit::kFits) {
        misfit_ = Misfit{line->number, match.fit, std::move(match.carried), std::string(prompt) + "? "};
        if (tellMisfit_) tellMisfit_();
        return std::nullopt;
    }
    match.codes += kEnter;
    return match.codes;
}

void AnswersSaver::answered(std::string_view prompt, std::string_view entry, bool trapWaits) {
    if (!held_.empty()) file_.append(held_);  // the handler returned: it was an answer after all
    held_.clear();
    if (trapWaits)
        held_ = answerLine(prompt, entry);
    else
        file_.append(answerLine(prompt, entry));
}

void AnswersSaver::programEnded(int status) {
    if (!held_.empty() && status != 0) file_.append(held_);
    held_.clear();
}

void AnswersListener::consoleStarted() {
    // The help screen is the first to take a key; it is left as if one was pressed.
    if (replay_ && replay_->hasAnswers()) supplyKeystrokes(" ");
}

void AnswersListener::answerWanted(std::string_view prompt) {
    if (!replay_) return;
    if (const auto codes = replay_->answerFor(prompt)) supplyKeystrokes(*codes);
}

void AnswersListener::programEnds(int status, bool, const Screen&) {
    if (saver_) saver_->programEnded(status);
}

void AnswersListener::answerGiven(std::string_view prompt, std::string_view entry) {
    if (saver_) saver_->answered(prompt, entry, trapReadyToRun());
}
