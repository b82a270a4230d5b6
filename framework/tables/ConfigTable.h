// Base of the configuration table records. Each record class X derives ConfigTable<X> and
// names its resource, its column count and how it reads a row:
//   SkinTemplate* gun = SkinTemplate::Tem("1001");          // null when absent
//   std::vector<MapTemplate*> group = MapTemplate::Lis(3);   // keys 3, 3:1, 3:2 ... in table order
// The table text splits rows at "%-%" and columns at "%^%", trimming nothing; a table parses
// at its first look-up, after ConfigManager has loaded every table's text.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "framework/NumberText.h"

namespace ConfigManager {
void Initialize();
}

namespace table_detail {
// A number column whose text is no number (it reads as 0), with the table and the row's key.
void LogBadNumber(const char* table, std::string_view key, size_t column, std::string_view text);
}  // namespace table_detail

// One row of a table text, with the lenient typed reads: a number that cannot be read is 0,
// and logged when the row knows its table.
class TableRow {
public:
    explicit TableRow(std::vector<std::string_view> columns, const char* table = nullptr)
        : mColumns(std::move(columns)), mTable(table) {}
    size_t size() const { return mColumns.size(); }
    std::string Str(size_t i) const { return i < mColumns.size() ? std::string(mColumns[i]) : std::string(); }
    int Int(size_t i) const {
        if (i >= mColumns.size()) return 0;
        auto v = NumberText::TryParseInt(mColumns[i]);
        if (!v) Unreadable(i);
        return v.value_or(0);
    }
    float Float(size_t i) const {
        if (i >= mColumns.size()) return 0.0f;
        auto v = NumberText::TryParseDouble(mColumns[i]);
        if (!v) Unreadable(i);
        return static_cast<float>(v.value_or(0.0));
    }
    bool Bool(size_t i) const { return i < mColumns.size() ? NumberText::ParseBool(mColumns[i]) : false; }

private:
    // An empty cell is an unset number, not a fault.
    void Unreadable(size_t i) const {
        if (mTable && mColumns[i].find_first_not_of(" \t\r\n") != std::string_view::npos)
            table_detail::LogBadNumber(mTable, mColumns.empty() ? "" : mColumns[0], i, mColumns[i]);
    }
    std::vector<std::string_view> mColumns;
    const char* mTable;
};

namespace table_detail {
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);
void LogBadRow(const char* table, size_t row, const std::string& key, size_t columns, int needed);
void LogDuplicateKey(const char* table, size_t row, const std::string& key);

// A key part as text: numbers invariant, bools "True"/"False", texts as they are.
inline std::string KeyText(const std::string& s) { return s; }
inline std::string KeyText(std::string_view s) { return std::string(s); }
inline std::string KeyText(const char* s) { return s ? s : ""; }
inline std::string KeyText(bool b) { return b ? "True" : "False"; }
inline std::string KeyText(float f) { return NumberText::FormatFloat(f); }
inline std::string KeyText(double d) { return NumberText::FormatDouble(d); }
template <typename T>
    requires std::is_integral_v<T>
std::string KeyText(T v) {
    return std::to_string(v);
}
}  // namespace table_detail

// The parsed rows of a table: by key, and in the order of the text.
template <typename X>
class TableMap {
public:
    X* Find(const std::string& key) const {
        auto it = mIndex.find(key);
        return it == mIndex.end() ? nullptr : it->second;
    }
    bool ContainsKey(const std::string& key) const { return mIndex.count(key) != 0; }
    size_t size() const { return mRows.size(); }
    bool empty() const { return mRows.empty(); }
    const std::vector<X*>& rows() const { return mOrder; }
    auto begin() const { return mOrder.begin(); }
    auto end() const { return mOrder.end(); }

    bool Add(std::unique_ptr<X> row) {
        if (ContainsKey(row->key)) return false;
        mIndex.emplace(row->key, row.get());
        mOrder.push_back(row.get());
        mRows.push_back(std::move(row));
        return true;
    }
    // Old records stay alive: callers may still hold them.
    void Clear() {
        for (auto& r : mRows) mRetired.push_back(std::move(r));
        mRows.clear();
        mOrder.clear();
        mIndex.clear();
    }
    // Frees the records of earlier parses, for a caller sure that nobody holds one.
    void DropRetired() { mRetired.clear(); }

private:
    std::vector<std::unique_ptr<X>> mRows, mRetired;
    std::vector<X*> mOrder;
    std::unordered_map<std::string, X*> mIndex;
};

template <typename X>
class ConfigTable {
public:
    std::string key;

    template <typename K, typename... More>
    static X* Tem(const K& first, const More&... more) {
        EnsureParsed();
        if constexpr (sizeof...(More) == 0 && std::is_convertible_v<const K&, std::string_view>)
            return msData.Find(std::string(std::string_view(first)));
        else
            return msData.Find(Join(first, more...));
    }

    // Every row in table order, without a copy.
    static const std::vector<X*>& Rows() {
        EnsureParsed();
        return msData.rows();
    }

    template <typename... K>
    static std::vector<X*> Lis(const K&... keys) {
        EnsureParsed();
        if constexpr (sizeof...(K) == 0) {
            return msData.rows();
        } else {
            std::string prefix = ((table_detail::KeyText(keys) + ":") + ...);
            std::vector<X*> out;
            for (X* row : msData) {
                const std::string& k = row->key;
                // key + ":" starts with prefix
                if (k.size() + 1 >= prefix.size() && k.compare(0, prefix.size() - 1, prefix, 0, prefix.size() - 1) == 0 &&
                    (k.size() + 1 == prefix.size() || k[prefix.size() - 1] == ':'))
                    out.push_back(row);
            }
            return out;
        }
    }

    static const TableMap<X>& Dic() {
        EnsureParsed();
        return msData;
    }

    static void SetSerializeCsv(std::string csv) {
        sCSV = std::move(csv);
        sInitialized = false;
    }

    static bool initialized() { return sInitialized; }

    // Frees the rows of earlier parses: only where no record of them is held (a run that
    // reparses a table again and again, as fuzzing does).
    static void FreeEarlierRows() { msData.DropRetired(); }

protected:
    static void EnsureParsed() {
        if (sInitialized) return;
        ConfigManager::Initialize();
        sInitialized = true;
        msData.Clear();
        if (sCSV.empty()) return;  // a missing resource, logged when loading
        size_t index = 0;
        for (std::string_view line : table_detail::Split(sCSV, "%-%")) {
            TableRow row(table_detail::Split(line, "%^%"), X::kName);
            auto record = std::make_unique<X>();
            record->key = row.Str(0);
            if (row.size() < static_cast<size_t>(X::kColumns)) {
                table_detail::LogBadRow(X::kName, index++, record->key, row.size(), X::kColumns);
                continue;
            }
            record->Read(row);
            std::string key = record->key;
            if (!msData.Add(std::move(record))) table_detail::LogDuplicateKey(X::kName, index, key);
            ++index;
        }
    }

    template <typename... K>
    static std::string Join(const K&... keys) {
        std::string out;
        ((out += table_detail::KeyText(keys), out += ':'), ...);
        out.pop_back();
        return out;
    }

    static inline TableMap<X> msData;
    static inline std::string sCSV;
    static inline bool sInitialized = false;
};
