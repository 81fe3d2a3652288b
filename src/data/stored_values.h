// Song values read from a stored record brought back into range, and said in one log line.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

// Collects the values mended while one record is read.
class StoredValueMends {
public:
    // Best stars are 0 to 3 and a best score is never below 0 (a run scores from 0 up); `where` names the song
    // in the line ("dataSong[3]", "\"Title\"").
    void mend_song(const std::string& where, int& star, int& score) {
        if (star < 0 || star > 3) {
            const int mended = std::clamp(star, 0, 3);
            m_items.push_back(fmt::format("{}.star {} -> {}", where, star, mended));
            star = mended;
        }
        if (score < 0) {
            m_items.push_back(fmt::format("{}.score {} -> 0", where, score));
            score = 0;
        }
    }

    // A number that must be `expected` (a record entry's id is its position in the catalogue).
    void mend_number(const std::string& where, int& value, int expected) {
        if (value == expected) return;
        m_items.push_back(fmt::format("{} {} -> {}", where, value, expected));
        value = expected;
    }

    bool empty() const { return m_items.empty(); }

    // The first few mends and how many more, for one line whatever the record holds.
    std::string text() const {
        constexpr std::size_t k_shown = 5;
        std::string out;
        for (std::size_t i = 0; i < m_items.size() && i < k_shown; ++i) out += (i ? ", " : "") + m_items[i];
        if (m_items.size() > k_shown) out += fmt::format(" and {} more", m_items.size() - k_shown);
        return out;
    }

private:
    std::vector<std::string> m_items;
};
