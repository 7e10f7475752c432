#pragma once
// What the word index needs of a browser window and its page: the page-access calls that find
// documents and frames, and the texts of one document. The page-access library implements it
// over the browser's document model; tests use a small page model of their own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wordlight {

// The texts of one document, in the browser's UTF-16. Any read may throw; the index keeps
// what it counted before the failure.
class DocumentText {
 public:
  virtual ~DocumentText() = default;
  virtual std::u16string Get_Title() = 0;
  // The content attribute of every META element, in document order.
  virtual std::vector<std::u16string> Get_Meta_Contents() = 0;
  // The rendered text of the body in the system's code page, the form the word table counts
  // (a large page's text is converted once, straight from the model); false when the document
  // has no body.
  virtual bool Get_Body_Text(std::string& text) = 0;
  // The rendered text of every SELECT element under the body, in document order.
  virtual std::vector<std::u16string> Get_Drop_Down_Texts() = 0;
};

// One document of the page, held by the caller; destroying it releases it.
class PageDocument {
 public:
  virtual ~PageDocument() = default;
  virtual bool Is_Doc_Ready() = 0;
  virtual std::unique_ptr<DocumentText> Get_Text() = 0;
};

// The object a browser event concerns (the top-level browser or one of its frames). It is
// only compared, never used.
using EventObject = const void*;

// The page-access calls for one browser window.
class PageAccess {
 public:
  virtual ~PageAccess() = default;
  virtual std::unique_ptr<PageDocument> Get_Main_Document() = 0;
  virtual int32_t Get_Frame_Count() = 0;
  // Frame n counts from 1; null when there is no such document.
  virtual std::unique_ptr<PageDocument> Get_Document_For_Frame(int32_t n) = 0;
  // The documents of frames 1..count in order, null where there is none. A page access that
  // can find them all in one walk of the page overrides this one-by-one reading.
  virtual std::vector<std::unique_ptr<PageDocument>> Get_Frame_Documents(int32_t count);
  // The document loaded from the URL and its frame number (-1 when unknown); null when none.
  virtual std::unique_ptr<PageDocument> Get_Document_From_URL(const std::string& url, int32_t& frame) = 0;
  // The frame number of the document loaded from the URL; -1 when none matches.
  virtual int32_t Get_Document_Frame(const std::string& url) = 0;
  virtual bool Is_Main_Document(EventObject object) = 0;
  virtual void Put_Status_Text(const std::string& text) = 0;
};

}  // namespace wordlight
