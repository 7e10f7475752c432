/*
 * Checks how CDocumentLocation reads a port and corrects local-file locations and hosts that
 * repeat the protocol, and how CIELocation and CIESelection report emptiness and copy their place.
 */
#include <gtest/gtest.h>

#include "pagewright/pagewright.h"

namespace pagewright {

// Reaches the private setters that only the library itself uses.
class CDocumentLocationTester {
 public:
  static std::string Port(const char16_t* text) {
    // Each helper builds a fresh location, so no part of an earlier case carries over.
    CDocumentLocation location;
    location.Set_Port(text);
    return location.Get_Port();
  }
  static CDocumentLocation Corrected(const char16_t* protocol, const char16_t* host, const char16_t* port,
                                     const char16_t* path) {
    CDocumentLocation location;
    location.Set_Protocol(protocol);
    location.Set_Host(host);
    location.Set_Port(port);
    location.Set_Path(path);
    // Parts are set in the same order Read_Document_Location uses, then corrected.
    location.Correct_Location();
    return location;
  }
};

namespace {

TEST(CDocumentLocation, PortIsADecimalNumberAboveZero) {
  const struct {
    const char16_t* text;
    const char* port;
  } cases[] = {{u"", ""},       {u":8080", "8080"}, {u"080", "80"}, {u"0", ""},   {u"abc", ""},
               {u" 42x", "42"}, {u"-5", ""},        {u"::80", ""},  {u"+7", "7"}, {u":", ""}};
  // The cases cover a stripped colon, leading zeros, zero, signs, trailing junk, and a second
  // colon that makes the text unreadable.
  for (const auto& c : cases) EXPECT_EQ(CDocumentLocationTester::Port(c.text), c.port);
}

TEST(CDocumentLocation, CorrectsLocalFilesAndHostsThatRepeatTheProtocol) {
  CDocumentLocation local = CDocumentLocationTester::Corrected(u"file:", u"//", u"", u"/C:/doc.htm");
  EXPECT_EQ(local.Get_Host(), "");
  EXPECT_EQ(local.Get_Path(), "C:/doc.htm");

  // A host equal to the protocol is dropped with its port. The protocol is cut after its colon and
  // stripped from the path.
  CDocumentLocation odd = CDocumentLocationTester::Corrected(u"abc:x", u"abc:x", u"12", u"/abc:page");
  EXPECT_EQ(odd.Get_Protocol(), "abc:");
  EXPECT_EQ(odd.Get_Host(), "");
  EXPECT_EQ(odd.Get_Port(), "");
  EXPECT_EQ(odd.Get_Path(), "page");

  CDocumentLocation no_colon = CDocumentLocationTester::Corrected(u"mk", u"mk", u"", u"");
  EXPECT_EQ(no_colon.Get_Protocol(), "??");

  // A real host keeps its port text, and the path keeps its slash.
  CDocumentLocation web = CDocumentLocationTester::Corrected(u"http:", u"h:81", u"81", u"/p.htm");
  EXPECT_EQ(web.Get_Host(), "h:81");
  EXPECT_EQ(web.Get_Path(), "/p.htm");
}

TEST(CIELocation, EmptinessAndCopies) {
  CIELocation location;
  EXPECT_TRUE(location.Is_Empty());
  location.Set_Location(0, 0, 1);
  EXPECT_FALSE(location.Is_Empty());
  CIESelection selection;
  selection.Set_Location(1, 2, 3);
  EXPECT_TRUE(selection.Is_Empty());  // no text: the location is not looked at
  CIESelection copy = selection;
  // The copy keeps the word place.
  EXPECT_EQ(copy.Get_Word_Start_Count(), 2);
}

}  // namespace
}  // namespace pagewright
