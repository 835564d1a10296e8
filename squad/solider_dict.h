// One bucket of the squad's formation: lists of soldiers keyed by row number.
//
// Rows are small, non-negative numbers that grow from 0, so the bucket is a vector indexed
// by row rather than a tree: lookups are O(1) and walking it visits the rows in increasing
// order, which is the order every squad operation needs. A row can be absent, present and
// empty, or present with soldiers; absent and empty rows behave the same everywhere, the
// flag only keeps the bucket honest about which rows were ever used. Clearing keeps the
// lists' storage, so rebuilding a squad of the same size allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ref.h"

namespace ss {

class Solider;

using SoliderList = std::vector<Ref<Solider>>;

class SoliderDict {
public:
    // The list under the row, or null when the row has no entry.
    SoliderList* Find(int row) {
        if (row < 0 || static_cast<size_t>(row) >= rows_.size() || !rows_[row].present)
            return nullptr;
        return &rows_[row].list;
    }
    const SoliderList* Find(int row) const { return const_cast<SoliderDict*>(this)->Find(row); }

    // The list under the row, made empty first when the row has no entry. Rows below 0 are
    // not row numbers; they get null.
    SoliderList* GetOrAdd(int row) {
        if (row < 0) return nullptr;
        if (static_cast<size_t>(row) >= rows_.size()) rows_.resize(static_cast<size_t>(row) + 1);
        Entry& entry = rows_[row];
        if (!entry.present) {
            entry.present = true;
            entry.list.clear();
            ++count_;
        }
        return &entry.list;
    }

    // Number of rows with an entry. For ground rows, which never have gaps, this is also
    // the number the next new row takes.
    int Count() const { return count_; }
    bool Contains(int row) const { return Find(row) != nullptr; }

    // Sum of the sizes of every list.
    int SoliderCount() const {
        int total = 0;
        for (const Entry& entry : rows_)
            total += entry.present ? static_cast<int>(entry.list.size()) : 0;
        return total;
    }

    void Clear() {
        for (Entry& entry : rows_) {
            entry.present = false;
            entry.list.clear();
        }
        count_ = 0;
    }

    // Calls f(row, list) for every row with an entry, in increasing row order.
    template <class F>
    void ForEach(F&& f) {
        for (size_t row = 0; row < rows_.size(); ++row) {
            if (rows_[row].present) f(static_cast<int>(row), rows_[row].list);
        }
    }
    template <class F>
    void ForEach(F&& f) const {
        for (size_t row = 0; row < rows_.size(); ++row) {
            if (rows_[row].present) f(static_cast<int>(row), rows_[row].list);
        }
    }

private:
    struct Entry {
        bool present = false;
        SoliderList list;
    };
    std::vector<Entry> rows_;
    int count_ = 0;
};

}  // namespace ss
