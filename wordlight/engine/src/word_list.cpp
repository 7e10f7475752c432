/*
 * Fills the index's word list view from the word table, filtered by the ignored dictionary and by
 * an optional dictionary in use. Scores how much of the page each dictionary covers and shows the
 * scores in the view's tooltip. WordList keeps its own DictionarySet, and every edit changes that
 * set first. Save_Change then applies the same change, as a callback, to the dictionaries file
 * under its lock and takes back what the file then holds. in_use_ points into the view's set, so
 * each step that replaces or removes dictionaries finds it again or drops it before the list is
 * refilled.
 */
#include "wordlight/word_list.h"

#include <algorithm>

namespace wordlight {
namespace {

// Weighted occurrences of the words a test accepts: heading words twice, body words once.
template <class Accept>
int64_t Weighted_Count(const WordTable& words, const HeadingWords& headings, Accept accept) {
  int64_t count = 0;
  for (const auto& variant : headings.Get_Variants())
    if (accept(variant->text)) count += 2 * static_cast<int64_t>(variant->record.total);
  for (const auto& entry : words.Get_Entries())
    if (accept(entry->Get_Key())) count += entry->Get_Total();
  return count;
}

// The dictionary's share of the page, counted from whichever side is smaller: each word of
// the table is met once either way, since keys and dictionary words are both unique.
int64_t Dictionary_Score(const WordTable& words, const HeadingWords& headings, const Dictionary& dictionary) {
  if (dictionary.Word_Count() >= words.Size() + headings.Get_Variants().size())
    return Weighted_Count(words, headings, [&](const std::string& word) { return dictionary.Has_Word(word); });
  int64_t score = 0;
  dictionary.For_Each_Word([&](const std::string& word) {
    // Heading hits weigh double here too, matching Weighted_Count in the other branch.
    if (const VariantRecord* heading = headings.Find_Variant(word)) score += 2 * static_cast<int64_t>(heading->total);
    if (const WordEntry* entry = words.Find(word)) score += entry->Get_Total();
  });
  return score;
}

}  // namespace

// Ties keep the first result met, since only a strictly higher percentage replaces it. With no
// results, a default-constructed result is returned.
RelevancyResult Best_Result(const RelevancyResults& results) {
  const RelevancyResult* best = nullptr;
  for (const RelevancyResult& result : results)
    if (!best || result.percentage > best->percentage) best = &result;
  return best ? *best : RelevancyResult{};
}

// Picks the highest percentage strictly below the given one. For example, over 80, 60, 60 and 30
// with 80 given, it returns the first 60.
RelevancyResult Next_Result_Below(const RelevancyResults& results, int32_t percentage) {
  const RelevancyResult* next = nullptr;
  for (const RelevancyResult& result : results)
    if (result.percentage < percentage && (!next || result.percentage > next->percentage)) next = &result;
  return next ? *next : RelevancyResult{};
}

// Quarter bands: 24 is low, 25 is medium, 74 is high, and 75 and up is very high.
const char* Relevancy_Level(int32_t percentage) {
  if (percentage < 25) return "low";
  if (percentage < 50) return "medium";
  if (percentage < 75) return "high";
  return "very high";
}

RelevancyResults Compute_Relevancy(const WordTable& words, const HeadingWords& headings,
                                   const DictionarySet& dictionaries) {
  RelevancyResults results;
  // Uses a quarter of the weighted word count, so a dictionary covering a quarter of the weighted
  // occurrences already reaches 100%. For example, a weighted count of 40 gives 10, and a score of
  // 3 then gives 30%, which is medium.
  const int64_t weighted_size = Weighted_Count(words, headings, [](const std::string&) { return true; }) / 4;
  // Fewer than 8 weighted occurrences give no results at all.
  if (weighted_size < 2) return results;
  for (size_t i = 0; i < dictionaries.Count(); ++i) {
    const Dictionary& dictionary = dictionaries.Get(i);
    const int64_t score = Dictionary_Score(words, headings, dictionary);
    const double percentage = static_cast<double>(score) / static_cast<double>(weighted_size) * 100.0;
    // Dictionaries under 10% are left out, and scores above 100% are capped at 100.
    if (percentage >= 10) results.push_back({dictionary.Get_Name(), static_cast<int32_t>(std::min(percentage, 100.0))});
  }
  return results;
}

std::string Relevancy_Tooltip(const Dictionary* in_use, const RelevancyResults& results) {
  std::string text = "Dictionary in use: " + (in_use ? in_use->Get_Name() : std::string("none"));
  int written = 0;
  // Lists at most three dictionaries from the best down. The separator and heading come only
  // before the first entry, and line breaks only between entries.
  for (RelevancyResult r = Best_Result(results); !r.Empty() && written < 3;) {
    if (written == 0) text += "\n------------------------------------\nRelevancy:\n";
    text += r.name + " : " + Relevancy_Level(r.percentage);
    ++written;
    r = Next_Result_Below(results, r.percentage);
    if (!r.Empty() && written < 3) text += "\n";
  }
  return text;
}

std::string Delete_Dictionary_Question(const Dictionary& dictionary) {
  return "Are you sure you want to delete dictionary " + dictionary.Get_Name() + " ?";
}

WordList::WordList(IndexViewList& view, IndexWindow& window, DictionaryFileAccess file)
    : view_(view), window_(window), file_(std::move(file)) {}

void WordList::Fill_Word_List() {
  PageAccess* browser = window_.Get_Browser();
  if (!browser) return;
  browser->Put_Status_Text("Adding words...");
  // Rows are deleted before the table is checked, so a missing table leaves the list empty. Redraw
  // is held off only once rows are about to be added.
  view_.Delete_All_Rows();
  const WordTable* words = window_.Get_Word_Table();
  if (!words) return;

  view_.Set_Redraw(false);
  const Dictionary& ignored = dictionaries_.Get_Ignored();
  for (const auto& entry : words->Get_Entries()) {
    const std::string& key = entry->Get_Key();
    if (ignored.Has_Word(key)) continue;
    // With a dictionary in use, only its words are listed.
    if (in_use_ && !in_use_->Has_Word(key)) continue;
    const int row = view_.Insert_Row_At_Top(key);
    // The row handle is the table's own WordEntry, which the sort comparator reads.
    view_.Set_Row_Handle(row, entry.get());
    view_.Set_Row_Text(row, 1, std::to_string(entry->Get_Total()));
  }

  browser->Put_Status_Text("Sorting...");
  const SortSettings sort = sort_;
  view_.Sort_Rows([sort](const WordEntry* a, const WordEntry* b) { return Compare_Words(a, b, sort); });

  browser->Put_Status_Text("Assessing relevancy...");
  Assess_Relevancy();

  browser->Put_Status_Text("Done");
  Set_Tooltip();
  view_.Set_Redraw(true);
}

void WordList::Reset_Word_List() {
  view_.Delete_All_Rows();
  in_use_ = nullptr;
  results_.clear();
  Set_Tooltip();
}

void WordList::Assess_Relevancy() {
  results_.clear();
  const WordTable* words = window_.Get_Word_Table();
  const HeadingWords* headings = window_.Get_Heading_Words();
  // Results stay empty when either the word table or the heading words are missing.
  if (!words || !headings) return;
  results_ = Compute_Relevancy(*words, *headings, dictionaries_);
}

void WordList::Set_Tooltip() {
  tooltip_ = Build_Relevancy_Tooltip();
  view_.Set_Tooltip_Text(tooltip_);
}

void WordList::On_Index_Event(IndexEvent event) {
  if (event == INDEX_CLEARED)
    Reset_Word_List();
  else
    Fill_Word_List();
}

void WordList::Use_Dictionary(const Dictionary& dictionary) {
  // Choosing the dictionary already in use does nothing.
  if (in_use_ == &dictionary) return;
  in_use_ = &dictionary;
  view_.Delete_All_Rows();
  Fill_Word_List();
  Set_Tooltip();
}

void WordList::Stop_Using_Dictionary() {
  Reset_Word_List();
  Fill_Word_List();
  Set_Tooltip();
}

void WordList::Ignore_Word(int row, const std::string& word) {
  dictionaries_.Ignore_Word(word);
  // The row is removed at once instead of refilling the whole list; the file then gets the same
  // word ignored.
  view_.Delete_Row(row);
  Save_Change([&](DictionarySet& set) {
    set.Ignore_Word(word);
    return true;
  });
}

void WordList::Add_Word_To_Dictionary(size_t i, const std::string& word) {
  if (i >= dictionaries_.Count()) return;
  // The name is copied so the change can find the matching dictionary in the file's own set. The
  // callback returns whether that set had a dictionary of that name.
  const std::string name = dictionaries_.Get(i).Get_Name();
  DictionarySet::Add_Word_To(dictionaries_.Get(i), word);
  Assess_Relevancy();
  Set_Tooltip();
  Save_Change([&](DictionarySet& set) {
    Dictionary* on_disk = set.Find(name);
    if (on_disk) DictionarySet::Add_Word_To(*on_disk, word);
    return on_disk != nullptr;
  });
}

bool WordList::Add_New_Dictionary(const Dictionary& dictionary) {
  // A name already present refuses the new dictionary and saves nothing; the file's set refuses a
  // duplicate the same way.
  if (dictionaries_.Find(dictionary.Get_Name())) return false;
  dictionaries_.Add_Dictionary(dictionary);
  Assess_Relevancy();
  Set_Tooltip();
  Save_Change([&](DictionarySet& set) {
    if (set.Find(dictionary.Get_Name())) return false;
    set.Add_Dictionary(dictionary);
    return true;
  });
  return true;
}

void WordList::Delete_Dictionary(size_t i) {
  if (i >= dictionaries_.Count()) return;
  const Dictionary& doomed = dictionaries_.Get(i);
  const std::string name = doomed.Get_Name();
  // in_use_ is cleared before removal so it never points at the removed dictionary, and the name
  // is copied because doomed goes with it.
  const bool was_in_use = in_use_ == &doomed;
  if (was_in_use) in_use_ = nullptr;
  dictionaries_.Remove_Dictionary(doomed);
  if (was_in_use) Stop_Using_Dictionary();
  Assess_Relevancy();
  Set_Tooltip();
  Save_Change([&](DictionarySet& set) {
    Dictionary* on_disk = set.Find(name);
    if (on_disk) set.Remove_Dictionary(*on_disk);
    return on_disk != nullptr;
  });
}

void WordList::Dictionary_Words_Edited(const Dictionary& dictionary) {
  // Only the ignored dictionary and the one in use filter rows, so only their edits refill the
  // list. in_use_ is put back because Reset_Word_List clears it.
  if (dictionaries_.Is_Ignored(dictionary) || in_use_ == &dictionary) {
    const Dictionary* in_use = in_use_;
    Reset_Word_List();
    in_use_ = in_use;
    Fill_Word_List();
    Set_Tooltip();
  }
  Assess_Relevancy();
  Set_Tooltip();
  // The edited words replace that dictionary's words on disk; one deleted meanwhile comes back.
  const bool ignored = dictionaries_.Is_Ignored(dictionary);
  const Dictionary edited = dictionary;
  Save_Change([&](DictionarySet& set) {
    Dictionary* on_disk = ignored ? &set.Get_Ignored() : set.Find(edited.Get_Name());
    if (!on_disk) on_disk = &set.Add_Dictionary(Dictionary(edited.Get_Name()));
    on_disk->Clear_Words();
    edited.For_Each_Word([&](const std::string& word) { on_disk->Add_Word(word); });
    return true;
  });
}

bool WordList::Load_Dictionaries() {
  // Without a lock nothing is read and false is returned.
  return file_.lock && dictionaries_.Load_Dictionaries(file_.path, *file_.lock);
}

void WordList::On_Dict_File_Changed() {
  const size_t generation = dictionaries_.Get_Generation();
  const bool loaded = Load_Dictionaries();
  // A read that failed part-way has still replaced the user dictionaries, so the one in use
  // is gone with them and is dropped as after a good read.
  if (loaded || (in_use_ && dictionaries_.Get_Generation() != generation)) {
    Reset_Word_List();
    Fill_Word_List();
  }
  // The dialog is refreshed only after a good read.
  if (loaded && file_.refresh_dialog) file_.refresh_dialog();
}

void WordList::Save_Change(const std::function<bool(DictionarySet&)>& change) {
  // The change was made to the view's own set already; the file gets it applied to what it
  // holds now, and the view takes that, so changes saved meanwhile by others appear too.
  DictionarySet saved;
  FileResult result =
      file_.lock ? saved.Modify_Dictionaries_File(file_.path, *file_.lock, change) : FileResult{FileStatus::kNotSaved};
  // A damaged file cannot take a change: the view's own set, which holds what was whole in it
  // and the change, replaces it, so the bar can still save. A file of another version is kept.
  if (result.status == FileStatus::kDamaged) {
    result = dictionaries_.Save_Dictionaries(file_.path, *file_.lock);
    if (result) saved.Take_Contents_Of(dictionaries_);
  }
  if (result) {
    // The list is rebuilt from the file's set only when that set differs from the view's own, for
    // example because another save added words.
    if (saved.Serialize() != dictionaries_.Serialize()) Take_Dictionaries_Of(saved);
    // Called only after a successful save, so a listener can tell this save from changes made by
    // others.
    if (file_.announce_own_save) file_.announce_own_save();
  } else if (file_.paths && file_.messages) {
    Report_Save_Failure(kDictionariesSaveFailure, *file_.paths, *file_.messages);
  }
  // The dialog is refreshed whatever the outcome.
  if (file_.refresh_dialog) file_.refresh_dialog();
}

void WordList::Take_Dictionaries_Of(const DictionarySet& saved) {
  // The dictionary in use is remembered by name and looked up again in the new contents. If no
  // dictionary of that name is left, the list shows all words.
  const std::string in_use = in_use_ ? in_use_->Get_Name() : std::string();
  dictionaries_.Take_Contents_Of(saved);
  const Dictionary* still = in_use_ ? dictionaries_.Find(in_use) : nullptr;
  Reset_Word_List();
  in_use_ = still;
  Fill_Word_List();
  Set_Tooltip();
}

}  // namespace wordlight
