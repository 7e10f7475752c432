#pragma once
// The knowledge base's entries: the header EntryInfo (ID, category, saving date, host,
// keywords) and the full Entry (title, text and the location of the saved text in its page).
// Values are copied deeply; text is single-byte Windows-1252 text.

#include <string>

#include "base/ole_date_time.h"
#include "base/strings.h"
#include "base/windef.h"

namespace ledgerform {

class EntryInfo {
 public:
  class Host {
   public:
    // A null name gives the empty name.
    explicit Host(const char* name);
    const char* Get_Name() const { return name_.c_str(); }

   private:
    std::string name_;
  };

  // Words in insertion order; duplicates and case kept; never an empty word.
  class Keywords {
   public:
    Keywords() = default;
    int Get_Size() const { return static_cast<int>(words_.size()); }
    // index must lie within 0 to Get_Size() - 1. Valid until the list changes.
    const char* Get_Word(int index) const { return words_[index].c_str(); }
    // Appends the word unless it is empty (or null).
    void Add_Word(const char* word);
    // Appends the words of a text such as "kword1, kword2; kw3, \"multi, kwords\"": commas,
    // semicolons and double quotes separate, a token that starts with a double quote runs to the
    // next double quote, words are trimmed of white space. Returns the size afterwards.
    int Load_From_String(const char* text);
    // The words joined with ", ".
    std::string Make_String() const;
    // Whether some word equals word without regard to case; false for null.
    bool Has_Word(const char* word) const;
    // True unless both lists have the same size and every word of one matches, without regard
    // to case, exactly as many words of the other as the size (the same set of words).
    bool operator!=(const Keywords& other) const;

   private:
    base::StringArray words_;
  };

  // ID 0, category 0, date 0.0 (valid), empty host, no keywords.
  EntryInfo();
  EntryInfo(ULONG ID, ULONG category, const COleDateTime& date, const Host& host, const Keywords& keywords);
  EntryInfo(const EntryInfo&) = default;
  EntryInfo& operator=(const EntryInfo&) = default;
  virtual ~EntryInfo();

  ULONG Get_ID() const { return ID_; }
  ULONG Get_Category() const { return category_; }
  const COleDateTime& Get_Date() const { return date_; }
  const Host& Get_Host() const { return host_; }
  const Keywords& Get_Keywords() const { return keywords_; }
  void Set_Keywords(const Keywords& keywords) { keywords_ = keywords; }

 private:
  ULONG ID_ = 0;
  ULONG category_ = 0;
  COleDateTime date_;
  Host host_{nullptr};
  Keywords keywords_;
};

class Entry : public EntryInfo {
 public:
  // Where the saved text lies in its page. Frame, start word and word length are all 0 for an
  // entry that records no position (a bookmark of a whole page).
  class Location {
   public:
    // Note the order: port before relative path.
    Location(const char* protocol, const char* port, const char* relative_path, const char* CGI_parameters, UINT frame,
             UINT start_word, UINT word_length);
    const char* Get_Protocol() const { return protocol_.c_str(); }
    const char* Get_Relative_Path() const { return relative_path_.c_str(); }
    const char* Get_Port() const { return port_.c_str(); }
    const char* Get_CGI_Parameters() const { return CGI_parameters_.c_str(); }
    UINT Get_Frame() const { return frame_; }
    UINT Get_Start_Word() const { return start_word_; }
    UINT Get_Word_Length() const { return word_length_; }

   private:
    std::string protocol_;
    std::string relative_path_;
    std::string port_;
    std::string CGI_parameters_;
    UINT frame_;
    UINT start_word_;
    UINT word_length_;
  };

  // A new heap entry owned by the caller, or null when memory cannot be had.
  static Entry* Create(ULONG ID, ULONG category, const COleDateTime& date, const Host& host, const Location& location,
                       const Keywords& keywords, const char* title, const std::string& text);

  Entry(const Entry&) = default;
  Entry& operator=(const Entry&) = default;
  ~Entry() override;

  const Location& Get_Location() const { return location_; }
  const std::string& Get_Text() const { return text_; }
  const char* Get_Title() const { return title_.c_str(); }
  void Set_Title(const std::string& title) { title_ = title; }
  void Set_Text(const std::string& text) { text_ = text; }
  // Length of the text in bytes.
  LONG Get_Size_Bytes() const { return static_cast<LONG>(text_.size()); }
  // The original page's address: protocol, "//" and host when there is a host, ":" port
  // unless the address already ends with it, path and parameters.
  std::string Get_URL() const;

 protected:
  Entry(ULONG ID, ULONG category, const COleDateTime& date, const Host& host, const Location& location,
        const Keywords& keywords, const char* title, const std::string& text);

 private:
  std::string title_;
  std::string text_;
  Location location_;
};

}  // namespace ledgerform
