/*
 * Breaks runs of text into lines and gives each piece its place in the block. LayOutText feeds a
 * LineBuilder byte by byte; letters gather in word_ and blanks in spaces_ until PlaceWord moves
 * both to line_, wrapping first if needed. EndLine turns line_ into aligned pieces, and Finish
 * closes the last line and hands the block over, after which the builder is spent.
 */
#include "platform/sdl/text_layout.h"

namespace vx::sdl {
namespace {

// A stretch of text of one run: a word, part of a word, or spaces.
struct Fragment {
    size_t run;
    std::string text;
    bool space;
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

class LineBuilder {
  public:
    LineBuilder(float wrapWidth, float lineHeight, TextAlign align, const MeasureText& measure)
        : wrap_(wrapWidth), lineHeight_(lineHeight), align_(align), measure_(measure) {}

    void AddChar(size_t run, char c) {
        const bool space = IsSpace(c);
        // A blank completes the word before it, which must be placed with the spaces that preceded
        // it before new ones are collected.
        if (space) PlaceWord();
        auto& target = space ? spaces_ : word_;
        // A change of run starts a new fragment but not a new word, so a word in two colours still
        // wraps as one.
        if (target.empty() || target.back().run != run) target.push_back({run, "", space});
        target.back().text += space ? ' ' : c;
    }

    void HardBreak() {
        PlaceWord();
        spaces_.clear();
        EndLine(true);
    }

    TextBlock Finish() {
        PlaceWord();
        spaces_.clear();
        // Text ending in a break keeps its empty last line: "a\n" makes two lines, while empty
        // text makes none.
        if (!line_.empty() || hardBreaks_ > 0) EndLine(false);
        block_.height = float(block_.lines) * lineHeight_;
        return std::move(block_);
    }

  private:
    float Width(const std::vector<Fragment>& fs) const {
        float w = 0;
        for (const auto& f : fs) w += measure_(f.text);
        return w;
    }

    void PlaceWord() {
        if (word_.empty()) return;
        const float wordWidth = Width(word_);
        const float spaceWidth = Width(spaces_);
        // An empty line takes any word, or one wider than the wrap width would wrap for ever. The
        // half pixel forgives rounding: at width 100, a line of 60 plus a space of 5 takes a word
        // of 35.4 but not one of 36.
        if (wrap_ > 0 && !line_.empty() && lineWidth_ + spaceWidth + wordWidth > wrap_ + 0.5f) {
            EndLine(false);
            spaces_.clear();  // spaces where the line wraps are dropped
        }
        // Leading spaces stay at the start of the text and after a line break, not after a wrap.
        if (!line_.empty() || !wrapped_) {
            line_.insert(line_.end(), spaces_.begin(), spaces_.end());
            lineWidth_ += spaceWidth;
        }
        spaces_.clear();
        line_.insert(line_.end(), word_.begin(), word_.end());
        lineWidth_ += wordWidth;
        word_.clear();
    }

    void EndLine(bool hard) {
        // Merge neighbouring fragments of one run into a piece, and measure pieces whole.
        std::vector<TextPiece> pieces;
        for (const auto& f : line_) {
            if (!pieces.empty() && pieces.back().run == f.run)
                pieces.back().text += f.text;
            else
                pieces.push_back({f.text, f.run, 0, 0, 0, block_.lines});
        }
        float x = 0;
        for (auto& p : pieces) {
            p.width = measure_(p.text);
            p.x = x;
            p.y = float(block_.lines) * lineHeight_;
            x += p.width;
        }
        // In a width of 200, a line of 120 moves by 40 when centred and by 80 when set right. With
        // a width of 0 the same formulas centre the line on x = 0 or end it there.
        const float offset = align_ == TextAlign::Left     ? 0.0f
                             : align_ == TextAlign::Center ? (wrap_ - x) * 0.5f
                                                           : wrap_ - x;
        for (auto& p : pieces) {
            // Dropped only now, after their width has pushed the following pieces along.
            if (p.text.find_first_not_of(' ') == std::string::npos) continue;
            p.x += offset;
            block_.pieces.push_back(std::move(p));
        }
        ++block_.lines;
        line_.clear();
        lineWidth_ = 0;
        wrapped_ = !hard;
        if (hard) ++hardBreaks_;
    }

    float wrap_, lineHeight_;
    TextAlign align_;
    const MeasureText& measure_;
    std::vector<Fragment> line_, word_, spaces_;
    float lineWidth_ = 0;
    bool wrapped_ = false;  // the open line began because the one before it wrapped
    int hardBreaks_ = 0;
    TextBlock block_;
};

}  // namespace

TextBlock LayOutText(const std::vector<TextRun>& runs, float wrapWidth, float lineHeight,
                     TextAlign align, const MeasureText& measure) {
    LineBuilder b(wrapWidth, lineHeight, align, measure);
    for (size_t i = 0; i < runs.size(); ++i) {
        // Going by bytes is enough for UTF-8: no byte of a multi-byte character equals a blank or
        // a line break.
        for (char c : runs[i].text) {
            if (c == '\n')
                b.HardBreak();
            else if (c != '\r')
                b.AddChar(i, c);
        }
        if (runs[i].lineBreak) b.HardBreak();
    }
    return b.Finish();
}

}  // namespace vx::sdl
