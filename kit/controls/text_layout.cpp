// Laying out static and message texts: parameter formatting, paragraphs, centring, wrap.
#include "kit/controls/text_layout.h"

#include "kit/gfx/font.h"

#include <algorithm>

namespace kit {

// Prepares message texts for display: parameters are put into a format, then the text is split
// into paragraphs, wrapped to a pixel width and, if need be, cut to a number of lines.
// LayoutMessageText runs SplitParagraphs, then WrapParagraph for each paragraph, which leaves
// overlong words to PlaceWord. The centring flag travels beside the text from the paragraph to
// each of its lines, and MessageLineOffset turns it into an x offset at the end.
std::string FormatMessage(std::string_view format, std::span<const FormatParam> params) {
    std::vector<std::string> visible;
    visible.reserve(params.size());
    for (const FormatParam& p : params) {
        std::string t;
        if (p.IsText()) {
            for (unsigned char c : p.Text()) {
                if (c < 0x20) {
                    t.push_back('^');
                    t.push_back(static_cast<char>(c + 0x40));
                } else {
                    t.push_back(static_cast<char>(c));
                }
            }
        }
        visible.push_back(std::move(t));
    }
    // The text entries are views into the strings of visible, so visible must stay alive and
    // unchanged until FormatText has returned.
    std::vector<FormatParam> safe;
    safe.reserve(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i].IsText())
            safe.emplace_back(std::string_view(visible[i]));
        else
            safe.emplace_back(params[i].Number());
    }
    return FormatText(format, safe);
}

namespace {

struct Paragraph {
    std::string Text;
    bool Centred = false;
};

std::vector<Paragraph> SplitParagraphs(std::string_view text) {
    std::vector<Paragraph> out;
    std::size_t start = 0;
    // Runs one step past the last character so that the final paragraph is stored too. An empty
    // text therefore gives one empty paragraph, and a trailing break adds an empty one.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != '\r' && text[i] != '\n') continue;
        std::string_view part = text.substr(start, i - start);
        Paragraph p;
        if (!part.empty() && part.front() == CentreByte) {
            p.Centred = true;
            part.remove_prefix(1);
        }
        p.Text.assign(part);
        out.push_back(std::move(p));
        if (!end && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return out;
}

// Appends the word to lines, in pieces when it is wider than a line.
void PlaceWord(std::string_view word, int width, const Font& font, std::vector<std::string>& lines,
               std::string& line) {
    // Full pieces go to lines, while the remainder stays open in line so that the next word can
    // still join it. The loop needs a positive width, which LayoutMessageText ensures.
    while (font.TextWidth(word) > width) {
        std::size_t n = font.FitCount(word, width);
        if (n == 0) n = 1; // one glyph wider than the line still makes progress
        lines.push_back(std::string(word.substr(0, n)));
        word.remove_prefix(n);
    }
    line.assign(word);
}

std::vector<std::string> WrapParagraph(std::string_view text, int width, const Font& font) {
    std::vector<std::string> lines;
    std::string line;
    bool first = true;
    std::size_t pos = 0;
    // The <= lets an empty paragraph through once, giving one empty line. Consecutive blanks
    // produce empty words, which keeps the extra blanks inside a line; the blank at which a line
    // is broken is dropped.
    while (pos <= text.size()) {
        std::size_t blank = text.find(' ', pos);
        if (blank == std::string_view::npos) blank = text.size();
        std::string_view word = text.substr(pos, blank - pos);
        if (first) {
            PlaceWord(word, width, font, lines, line);
            first = false;
        } else {
            std::string candidate = line + " ";
            candidate.append(word);
            if (font.TextWidth(candidate) <= width) {
                line = std::move(candidate);
            } else {
                lines.push_back(line);
                PlaceWord(word, width, font, lines, line);
            }
        }
        pos = blank + 1;
    }
    lines.push_back(line);
    return lines;
}

} // namespace

std::vector<MessageLine> LayoutMessageText(std::string_view text, int width, const Font& font,
                                           int maxLines) {
    width = std::max(width, 1);
    std::vector<Paragraph> paragraphs = SplitParagraphs(text);
    std::vector<std::vector<std::string>> wrapped;
    wrapped.reserve(paragraphs.size());
    for (const Paragraph& p : paragraphs)
        wrapped.push_back(WrapParagraph(p.Text, width, font));

    auto total = [&] {
        std::size_t n = 0;
        for (const auto& w : wrapped)
            n += w.size();
        return n;
    };
    // Each pass reduces one paragraph of several lines to a single line, so the total falls until
    // it fits or no paragraph has more than one line. With maxLines 4 and paragraphs of 3, 5 and 1
    // lines, 9 becomes 5, then 3. On a tie the earlier paragraph is shortened first.
    if (maxLines > 0) {
        // The last resort: the paragraph that takes most lines becomes one shortened line.
        while (total() > static_cast<std::size_t>(maxLines)) {
            std::size_t longest = 0;
            for (std::size_t i = 1; i < wrapped.size(); ++i)
                if (wrapped[i].size() > wrapped[longest].size()) longest = i;
            if (wrapped[longest].size() <= 1) break;
            wrapped[longest] = {ShortenTextInMiddle(paragraphs[longest].Text, width, font)};
        }
    }
    std::vector<MessageLine> out;
    for (std::size_t i = 0; i < wrapped.size(); ++i)
        for (std::string& l : wrapped[i])
            out.push_back({std::move(l), paragraphs[i].Centred});
    // Reached when there are more paragraphs than lines allowed, even at one line each; the last
    // ones are cut off.
    if (maxLines > 0 && out.size() > static_cast<std::size_t>(maxLines))
        out.resize(static_cast<std::size_t>(maxLines));
    return out;
}

int MessageLineOffset(const MessageLine& line, int width, const Font& font) {
    if (!line.Centred) return 0;
    // A width of 100 and a text of 41 give 59 / 2 = 29. A line wider than the space starts at 0
    // instead of a negative offset.
    return std::max(0, (width - font.TextWidth(line.Text)) / 2);
}

} // namespace kit
