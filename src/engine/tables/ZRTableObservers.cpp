// Cell observers: registration, lookup and delivery of change records.
#include "ZRTable.h"

namespace {

// The overloads choose the callback method from the type of the change record, so callEach needs
// no type switch.
void deliver(TableCallback* callback, const TableChangeTextContainer& change) { callback->textChanged(change); }
void deliver(TableCallback* callback, const TableChangeIntContainer& change) { callback->intChanged(change); }
void deliver(TableCallback* callback, const TableChangeRealContainer& change) { callback->realChanged(change); }

}  // namespace

void ZRTable::registerObserver(TableCallback* cb, void* context, int column, int row) {
  // Entries are looked up by column. A row of -1 marks a whole column, and column and row both -1
  // mark every cell. Registering the same pair twice adds a second entry.
  m_observers.insert({column, CallbackReference{column, row, cb, context}});
}

void ZRTable::unRegisterObserver(void* context, int column, int row) {
  auto [it, last] = m_observers.equal_range(column);
  while (it != last) {
    const CallbackReference& entry = it->second;
    // An entry is removed only if its row and context match and it holds a callback. All other
    // entries stay.
    if (entry.row != row || entry.context != context || !entry.callback) {
      ++it;
      continue;
    }
    TableCallback* callback = entry.callback;
    // The table owns registered callbacks. The entry leaves the map before its callback is
    // deleted, and erase returns the next iterator so the loop stays valid.
    it = m_observers.erase(it);
    delete callback;
  }
}

std::vector<ZRTable::CallbackReference> ZRTable::findObservers(int column, int row) const {
  // The entries are copies, not iterators, so they stay usable even if observers change
  // m_observers during delivery.
  std::vector<CallbackReference> entries;
  auto [it, last] = m_observers.equal_range(column);
  for (; it != last; ++it) {
    if (it->second.row == row) entries.push_back(it->second);
  }
  return entries;
}

// An observer may unregister another one while it is told of a change; a gathered entry whose callback has gone
// since is skipped rather than called.
bool ZRTable::isRegistered(const CallbackReference& entry) const {
  // The entry's column is searched by callback pointer alone; row and context are not compared.
  auto [it, last] = m_observers.equal_range(entry.column);
  for (; it != last; ++it) {
    if (it->second.callback == entry.callback) return true;
  }
  return false;
}

template <class T>
void ZRTable::callEach(const std::vector<CallbackReference>& entries, const TableChangeContainer<T>& change) {
  for (const CallbackReference& entry : entries) {
    // Skips entries whose callback was unregistered by an earlier observer in this same delivery.
    if (!entry.callback || !isRegistered(entry)) continue;
    // Each observer receives its own copy of the change record.
    deliver(entry.callback, TableChangeContainer<T>(change));
  }
}

void ZRTable::callObservers(const std::vector<CallbackReference>& entries, const utf16& oldText,
                            const utf16& newText, int row, int column) {
  callEach(entries, TableChangeTextContainer(this, column, row, oldText, newText));
}

void ZRTable::callObservers(const std::vector<CallbackReference>& entries, int oldValue, int newValue, int row,
                            int column) {
  callEach(entries, TableChangeIntContainer(this, column, row, oldValue, newValue));
}

void ZRTable::callObservers(const std::vector<CallbackReference>& entries, double oldValue, double newValue,
                            int row, int column) {
  callEach(entries, TableChangeRealContainer(this, column, row, oldValue, newValue));
}

// The observers of the cell, then of its column, then of every cell: all gathered before any is called.
template <class T>
void ZRTable::notifyObservers(int row, int column, const T& oldValue, const T& newValue) {
  // For a change at row 2, column 3, the entries gathered are those under (3, 2), then (3, -1),
  // then (-1, -1). They are called in that order.
  std::vector<CallbackReference> entries = findObservers(column, row);
  for (const auto& entry : findObservers(column, -1)) entries.push_back(entry);
  for (const auto& entry : findObservers(-1, -1)) entries.push_back(entry);
  callObservers(entries, oldValue, newValue, row, column);
}

// The template is defined only in this file, so the three cell types used elsewhere are
// instantiated here.
template void ZRTable::notifyObservers<utf16>(int, int, const utf16&, const utf16&);
template void ZRTable::notifyObservers<int>(int, int, const int&, const int&);
template void ZRTable::notifyObservers<double>(int, int, const double&, const double&);
