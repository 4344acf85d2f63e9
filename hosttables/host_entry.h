#pragma once
// An entry of a host table, or null when the table is not set or the host left the
// entry empty; callers skip a null entry. UI thread.
template <class Table, class Entry>
Entry hostEntry(Table* table, Entry Table::*entry) {
  return table ? table->*entry : nullptr;
}
