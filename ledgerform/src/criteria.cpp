/*
 * Defines the out-of-line members of the criteria, search-result and entry-list types. A criterium
 * copies field by field, search results keep each ID once in first-insertion order, and the owning
 * array deletes every entry it drops or still holds. The entry list adds a running byte total of
 * its entries' texts on top of that array, plus paging fields that emptying resets.
 */
#include "ledgerform/criteria.h"

#include <algorithm>

namespace ledgerform {

Criterium::Criterium() = default;

Criterium::Criterium(ULONG ID, CRITERIUM_TYPE type, const char* text) : ID_(ID), type_(type), text_(text ? text : "") {}

const Criterium& Criterium::operator=(const Criterium& other) {
  ID_ = other.ID_;
  type_ = other.type_;
  text_ = other.text_;
  data_ = other.data_;
  return *this;
}

Criterium::~Criterium() = default;

EntryRetrievalCriteria::~EntryRetrievalCriteria() = default;
ClassificationCriteria::~ClassificationCriteria() = default;
SearchResults::~SearchResults() = default;

void SearchResults::Add(ULONG ID) {
  // insert reports true only for an ID not yet held, so the adds 5, 7, 5 keep 5, 7.
  if (held_.insert(ID).second) IDs_.push_back(ID);
}

void SearchResults::Remove_At(int index) {
  // The ID leaves the set while IDs_[index] still names it, so the same ID can be added again
  // later.
  held_.erase(IDs_[index]);
  IDs_.erase(IDs_.begin() + index);
}

OwningEntryArray::~OwningEntryArray() {
  for (Entry* entry : entries_) delete entry;
}

void OwningEntryArray::Add(Entry* entry) {
  entries_.push_back(entry);
}

void OwningEntryArray::Insert_At(int index, Entry* entry) {
  entries_.insert(entries_.begin() + index, entry);
}

void OwningEntryArray::Remove_At(int index) {
  // The entry is deleted before its pointer leaves the vector, because the array owns every entry
  // added to it.
  delete entries_[index];
  entries_.erase(entries_.begin() + index);
}

void OwningEntryArray::Empty() {
  for (Entry* entry : entries_) delete entry;
  entries_.clear();
}

EntryList::~EntryList() = default;

void EntryList::Add(Entry* entry) {
  OwningEntryArray::Add(entry);
  size_bytes_ += entry->Get_Size_Bytes();
}

void EntryList::Insert_At(int index, Entry* entry) {
  OwningEntryArray::Insert_At(index, entry);
  size_bytes_ += entry->Get_Size_Bytes();
}

void EntryList::Remove_At(int index) {
  // The entry's size is read before the base call deletes it. The total stops at 0 when a text
  // grew after adding: a total of 7 minus a text of 100 bytes gives 0.
  size_bytes_ = std::max<LONG>(0, size_bytes_ - Get_At(index)->Get_Size_Bytes());
  OwningEntryArray::Remove_At(index);
}

void EntryList::Empty() {
  OwningEntryArray::Empty();
  size_bytes_ = 0;
  // Emptying also resets both paging fields to 0.
  first_entry_index_ = 0;
  total_results_ = 0;
}

CSearchOptions::CSearchOptions() {
  // Both dates start with null status rather than as valid dates.
  start_date_.SetStatus(COleDateTime::null);
  end_date_.SetStatus(COleDateTime::null);
}

}  // namespace ledgerform
