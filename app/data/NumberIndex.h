#pragma once
// Finds a row's position among numbers read in ascending order (customer numbers read from the
// index on Acustom): through a table by number when the numbers are dense enough (they are
// handed out by a counter), else by a binary search.
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace kv {

class NumberIndex
{
public:
    // `numbers` must stay alive and unchanged while the index is used.
    explicit NumberIndex(const std::vector<qint64> &numbers) : m_numbers(numbers)
    {
        if (numbers.empty())
            return;
        m_first = numbers.front();
        const qint64 span = numbers.back() - m_first + 1;
        if (span > 0 && span <= 4 * qint64(numbers.size()) + 1024) {
            m_slots.assign(size_t(span), -1);
            for (size_t i = 0; i < numbers.size(); ++i)
                m_slots[size_t(numbers[i] - m_first)] = qint32(i);
        }
    }

    // The position of `number`, or -1.
    int find(qint64 number) const
    {
        if (!m_slots.empty()) {
            const qint64 at = number - m_first;
            return at >= 0 && at < qint64(m_slots.size()) ? m_slots[size_t(at)] : -1;
        }
        const auto at = std::lower_bound(m_numbers.cbegin(), m_numbers.cend(), number);
        return at != m_numbers.cend() && *at == number ? int(at - m_numbers.cbegin()) : -1;
    }

private:
    const std::vector<qint64> &m_numbers;
    qint64 m_first = 0;
    std::vector<qint32> m_slots;
};

}  // namespace kv
