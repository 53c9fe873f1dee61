/*
 * Reads a compact puzzle description and expands it into settings text with one group of sections
 * per level. Parse goes line by line: the kinds and the set come first, then each level line opens
 * a level that the following rows and keywords fill. A level has no closing line, so it is checked
 * when the next one starts or the text ends. Expand relies on those checks and needs a successful
 * Parse before it; the static Expand does both in order.
 */
#include "tools/lib/CPuzzleText.h"

#include "tools/lib/TextLines.h"

#include <charconv>
#include <sstream>

namespace
{
constexpr int32_t TYPE_PLAIN = 0;
constexpr int32_t TYPE_LAST = 3;
constexpr int32_t STATE_HIDDEN = 5;

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool ToInt(const std::string& text, int32_t* value)
{
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and takes no '+', and an out-of-range number sets ec. The whole
    // word must be used up, so "12x" is refused.
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end;
}
} // namespace

// Kinds are numbered from 1 in the order of the kinds line, as 0 means an empty cell and -1 an
// unknown letter. With kinds "r g b", 'g' gives 2.
int32_t CPuzzleText::KindOf(char letter) const
{
    if (letter == '.')
        return 0;
    for (size_t i = 0; i < m_Kinds.size(); ++i)
        if (m_Kinds[i].letter == letter)
            return (int32_t)i + 1;
    return -1;
}

// Levels count from 0, so the first level of the set "easy" is "easy_0".
std::string CPuzzleText::LevelName(size_t level) const
{
    return m_sSet + "_" + std::to_string(level);
}

bool CPuzzleText::CheckLevel(const SLevel& level, std::string* reason) const
{
    // This test has to come before the row checks, which read rows[0].
    if (level.rows.empty())
        *reason = "the level has no rows";
    else if (level.ammo.empty())
        *reason = "the level has no ammunition";
    else if (level.nBelt < 1 || (size_t)level.nBelt >= level.ammo.size())
        *reason = "the belt must hold at least one bubble and fewer than the ammunition";
    else if (level.nShootsToFieldDown < 0 || level.nTraceShots < 0)
        *reason = "down and trace cannot be negative";
    else
    {
        size_t bubbles = 0;
        for (const auto& row : level.rows)
        {
            // Comparing with the first row makes the field a rectangle; Expand takes the column
            // count from that row alone.
            if (row.size() != level.rows[0].size() || row.size() < 3)
            {
                *reason = "every row needs the same number of cells, at least three";
                return false;
            }
            for (int32_t kind : row)
                bubbles += kind > 0 ? 1 : 0;
        }
        if (bubbles == 0)
        {
            *reason = "the level has no bubbles";
            return false;
        }
        return true;
    }
    return false;
}

bool CPuzzleText::Parse(const std::string& text, std::string* error)
{
    m_Kinds.clear();
    m_sSet.clear();
    m_Levels.clear();
    const std::vector<std::string> lines = SplitLines(text);
    size_t levelLine = 0;
    auto fail = [&](size_t line, const std::string& reason) {
        *error = "line " + std::to_string(line) + ": " + reason;
        return false;
    };
    // True when there is no level yet or the last one passes CheckLevel. Otherwise fail reports
    // the reason at the line that opened the level, not at the line being read.
    auto finishLevel = [&]() {
        std::string reason;
        return m_Levels.empty() || CheckLevel(m_Levels.back(), &reason) || fail(levelLine, reason);
    };
    for (size_t n = 0; n < lines.size(); ++n)
    {
        const size_t line = n + 1;
        const std::string& text = lines[n];
        size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text[start] == ';')
            continue;
        if (text[start] == '|')
        {
            if (m_Levels.empty())
                return fail(line, "a row outside a level");
            std::vector<int32_t> row;
            // Cells are separated by blanks and one character each: "| r . g" is a row of three,
            // while "|r.g" is one unknown cell.
            for (const std::string& cell : Words(text.substr(start + 1)))
            {
                int32_t kind = cell.size() == 1 ? KindOf(cell[0]) : -1;
                if (kind < 0)
                    return fail(line, "unknown cell \"" + cell + "\"");
                row.push_back(kind);
            }
            m_Levels.back().rows.push_back(row);
            continue;
        }
        std::vector<std::string> words = Words(text);
        const std::string keyword = words[0];
        words.erase(words.begin());
        if (keyword == "kinds")
        {
            m_Kinds.clear();
            for (const std::string& word : words)
            {
                // A kind is a letter alone, which gets the plain type, or a letter, a colon and a
                // type from 0 to 3. "r:2" passes; "r:" and "r:4" are refused, and so are '.', kept
                // for empty cells, and a letter already in the list.
                SKind kind{word[0], TYPE_PLAIN};
                bool typed = word.size() > 2 && word[1] == ':' && ToInt(word.substr(2), &kind.type);
                if ((word.size() != 1 && !typed) || kind.type < TYPE_PLAIN || kind.type > TYPE_LAST ||
                    kind.letter == '.' || KindOf(kind.letter) > 0)
                    return fail(line, "bad kind \"" + word + "\"");
                m_Kinds.push_back(kind);
            }
        }
        else if (keyword == "set")
        {
            if (words.size() != 1)
                return fail(line, "set takes one name");
            m_sSet = words[0];
        }
        else if (keyword == "level")
        {
            if (m_sSet.empty() || m_Kinds.empty())
                return fail(line, "a level needs the set and the kinds first");
            // Has to run before the new level is added and levelLine is moved, because it checks
            // the last level in the list.
            if (!finishLevel())
                return false;
            m_Levels.emplace_back();
            levelLine = line;
        }
        else if (keyword == "ammo")
        {
            if (m_Levels.empty())
                return fail(line, "ammo outside a level");
            for (const std::string& word : words)
            {
                int32_t kind = word.size() == 1 ? KindOf(word[0]) : -1;
                // Unlike a row cell, ammunition cannot be empty, so '.' with its 0 is refused too.
                // Several ammo lines in one level add up.
                if (kind <= 0)
                    return fail(line, "unknown ammunition \"" + word + "\"");
                m_Levels.back().ammo.push_back(kind);
            }
        }
        else if (keyword == "down" || keyword == "belt" || keyword == "trace")
        {
            int32_t value = 0;
            // Only the form of the number is checked here; its range is left to CheckLevel, since
            // the belt's limit depends on ammunition that may follow later. A repeated keyword
            // overwrites the earlier value.
            if (m_Levels.empty() || words.size() != 1 || !ToInt(words[0], &value))
                return fail(line, keyword + " takes one number inside a level");
            SLevel& level = m_Levels.back();
            (keyword == "down"   ? level.nShootsToFieldDown
             : keyword == "belt" ? level.nBelt
                                 : level.nTraceShots) = value;
        }
        else
            return fail(line, "unknown keyword \"" + keyword + "\"");
    }
    if (m_Levels.empty())
        return fail(lines.size(), "no level");
    // The last level has no following level line to trigger its check.
    return finishLevel();
}

std::string CPuzzleText::Expand() const
{
    std::ostringstream out;
    for (size_t n = 0; n < m_Levels.size(); ++n)
    {
        const SLevel& level = m_Levels[n];
        const std::string name = LevelName(n);
        const size_t cols = level.rows[0].size();
        int32_t total = 0;
        // Counts the bubbles of the text only; the ceiling row is left out. The rows "r . g" and
        // ". b ." give a total of 3, while m_nRows becomes 3 because the ceiling is added to the
        // two rows.
        for (const auto& row : level.rows)
            for (int32_t kind : row)
                total += kind > 0 ? 1 : 0;

        out << "[" << name << "]\n";
        out << "[" << name << "_bubble_field]\nm_nCols=" << cols << "\nm_nRows=" << level.rows.size() + 1
            << "\nm_nTotalBubbleCount=" << total << "\nm_nShootsToFieldDown=" << level.nShootsToFieldDown
            << "\n";
        // Row 0 is the ceiling; the rows are shifted from it on, every other one.
        out << "[" << name << " 0]\noffset=1\n";
        // Ceiling cells carry kind 1 and the same state 5 as the empty cells below.
        for (size_t c = 0; c < cols; ++c)
            out << "[" << name << " 0 " << c << "]\nm_nPhizBubIdx=1\nm_bBubHitUpWall=1\nm_curBubState=5\n";
        for (size_t r = 0; r < level.rows.size(); ++r)
        {
            // Moved down by one to make room for the ceiling. The first text row is row 1 with
            // offset 0, the second is row 2 with offset 1.
            const size_t row = r + 1;
            out << "[" << name << " " << row << "]\noffset=" << (row % 2 == 0 ? 1 : 0) << "\n";
            for (size_t c = 0; c < cols; ++c)
            {
                const int32_t kind = level.rows[r][c];
                out << "[" << name << " " << row << " " << c << "]\nm_nPhizBubIdx=" << kind << "\n";
                // The type is written just for kinds that are not plain. kind - 1 undoes the
                // numbering of KindOf, so 0 must be dealt with first.
                if (kind == 0)
                    out << "m_curBubState=5\n";
                else if (m_Kinds[kind - 1].type != TYPE_PLAIN)
                    out << "m_nBubType=" << m_Kinds[kind - 1].type << "\n";
            }
        }
        // The gun names its last ammunition key and the first entry to fire.
        out << "[" << name << "_bubble_gun]\nm_nRandBubblesCount=" << level.ammo.size() - 1
            << "\nm_nShowRandBubble=" << level.nBelt
            << "\nm_nCurRandBubble=0\nm_bShowTrace=" << (level.nTraceShots > 0 ? 1 : 0)
            << "\nm_nShootsToOff=" << level.nTraceShots << "\n";
        out << "[" << name << "_bubble_gun_ammo]\n";
        // Keys count from 0: five entries give ammo_idx0 to ammo_idx4, matching the 4 written as
        // m_nRandBubblesCount above. That subtraction needs the non-empty ammunition CheckLevel
        // asks for.
        for (size_t i = 0; i < level.ammo.size(); ++i)
            out << "ammo_idx" << i << "=" << level.ammo[i] << "\n";
    }
    return out.str();
}

bool CPuzzleText::Expand(const std::string& text, std::string* settings, std::string* error)
{
    CPuzzleText puzzles;
    // On failure settings keeps its old content and error names the line.
    if (!puzzles.Parse(text, error))
        return false;
    *settings = puzzles.Expand();
    return true;
}
