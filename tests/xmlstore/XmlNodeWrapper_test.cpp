/*
 * Checks the operations on a single node: selecting, reading and replacing text, inserting
 * children, and reading and writing attributes. Most tests parse a small document through the
 * fixture and work from its root element. Two kinds of failure are kept apart throughout: a search
 * without a match gives an empty result, whereas a malformed expression, a bad name or a forbidden
 * position raises CXmlError with a specific code. An empty wrapper mostly answers with neutral
 * values.
 */
#include "xmlstore/XmlWrappers.h"

#include <gtest/gtest.h>

using xmlstore::CXmlError;

namespace {

class XmlNodeWrapperTest : public ::testing::Test {
 protected:
  // Each call replaces the content of the one shared document and returns a wrapper of its new
  // root element.
  CXmlNodeWrapper load(const std::string& text) {
    EXPECT_TRUE(m_document.LoadXML(text));
    return CXmlNodeWrapper(m_document.GetDocumentElement());
  }
  CXmlDocumentWrapper m_document;
};

// Turns an expected exception into a value that can be compared: the error's code, or 0 if nothing
// was raised. Other exception types pass through and fail the test.
std::uint32_t codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CXmlError& error) {
    return error.Code();
  }
  return 0;
}

}  // namespace

TEST_F(XmlNodeWrapperTest, EmptyWrapperAnswersNullExceptSetAttribute) {
  CXmlNodeWrapper empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_FALSE(empty.SelectNode("a"));
  EXPECT_EQ(empty.SelectNodes("a"), nullptr);
  EXPECT_EQ(empty.GetText(), "");
  // Writing text to no node is silently ignored, whereas setting an attribute on no node, at the
  // end of this test, raises.
  empty.SetText("ignored");
  EXPECT_FALSE(empty.GetChild(0));
  EXPECT_FALSE(empty.InsertNode(-1, "a", xmlstore::kNodeElement));
  EXPECT_FALSE(empty.HasAttribute("a"));
  EXPECT_EQ(empty.GetAttribute("a"), "");
  EXPECT_FALSE(empty.GetAttributeBool("a"));
  // A missing number reads as -1, not 0, so it can be told from text that is not numeric.
  EXPECT_EQ(empty.GetAttributeInt("a"), -1);
  EXPECT_EQ(empty.GetName(), "");
  EXPECT_EQ(codeOf([&] { empty.SetAttribute("a", "1"); }), xmlstore::kErrorPointer);
}

TEST_F(XmlNodeWrapperTest, SelectionIsRelativeAndInDocumentOrder) {
  CXmlNodeWrapper root = load(
      "<config><lastopend><articledatabase>a.adb</articledatabase></lastopend>"
      "<scroll.width>12</scroll.width><k>1</k><g><k>2</k></g><k>3</k></config>");
  EXPECT_EQ(CXmlNodeWrapper(root.SelectNode("lastopend/articledatabase")).GetText(), "a.adb");
  EXPECT_EQ(CXmlNodeWrapper(root.SelectNode("scroll.width")).GetText(), "12");
  EXPECT_FALSE(root.SelectNode("lastopend/bookdatabase"));

  // "//k" searches the whole document, so the k inside g is found too. It comes between its
  // neighbours, giving "123", because the order is that of the text and not of the depth.
  CXmlNodeListWrapper all(root.SelectNodes("//k"));
  ASSERT_EQ(all.GetCount(), 3);
  std::string order;
  for (auto it = all.Begin(); it != all.End(); ++it) order += (*it).GetText();
  EXPECT_EQ(order, "123");

  // The root has no attributes, so nothing matches. The result is a valid list of length 0, unlike
  // the null list an empty wrapper returns.
  CXmlNodeListWrapper attributesOnly(root.SelectNodes("@*"));
  EXPECT_TRUE(attributesOnly.IsValid());
  EXPECT_EQ(attributesOnly.GetCount(), 0);
}

TEST_F(XmlNodeWrapperTest, RejectedExpressionsRaise) {
  CXmlNodeWrapper root = load("<r/>");
  // "string(.)" is well-formed XPath but yields a string and not nodes, so it is rejected like the
  // broken expressions.
  for (const char* expression : {"a[", "1 +", "string(.)", "", "a//"}) {
    SCOPED_TRACE(expression);
    EXPECT_EQ(codeOf([&] { root.SelectNode(expression); }), xmlstore::kErrorFail);
    EXPECT_EQ(codeOf([&] { root.SelectNodes(expression); }), xmlstore::kErrorFail);
  }
}

TEST_F(XmlNodeWrapperTest, TextIsThatOfAllDescendants) {
  CXmlNodeWrapper root = load("<r>a<b>x<!-- not text --><?pi not text?><c><![CDATA[<y>]]></c></b>c</r>");
  // The pieces in order are "a", "x", the CDATA content "<y>" and "c". Comments and processing
  // instructions inside are skipped, yet a comment that is selected itself does return its text,
  // as checked below.
  EXPECT_EQ(root.GetText(), "ax<y>c");
  EXPECT_EQ(CXmlNodeWrapper(root.SelectNode("b")).GetText(), "x<y>");
  EXPECT_EQ(CXmlNodeWrapper(root.SelectNode("b/comment()")).GetText(), " not text ");
  EXPECT_EQ(CXmlNodeWrapper(root.SelectNode("b/c/text()")).GetText(), "<y>");
}

TEST_F(XmlNodeWrapperTest, SetTextReplacesAllChildren) {
  CXmlNodeWrapper root = load("<r><a><b>1</b>tail<!--c--></a><t>x</t></r>");
  CXmlNodeWrapper a(root.SelectNode("a"));
  // The markup characters must be stored as text, not parsed into an element.
  a.SetText("only <text> & more");
  EXPECT_EQ(a.GetText(), "only <text> & more");
  EXPECT_FALSE(a.SelectNode("b"));
  // One text child is left: the old element, its tail and the comment are all gone.
  EXPECT_FALSE(a.GetChild(1));

  // On a text node SetText changes the node's own value, as such a node cannot have children.
  CXmlNodeWrapper textNode(CXmlNodeWrapper(root.SelectNode("t")).GetChild(0));
  textNode.SetText("y");
  EXPECT_EQ(CXmlNodeWrapper(root.SelectNode("t")).GetText(), "y");
}

TEST_F(XmlNodeWrapperTest, InsertNodePositionsAndRefusals) {
  CXmlNodeWrapper root = load("<r><a/><b/></r>");
  EXPECT_EQ(CXmlNodeWrapper(root.InsertNode(-1, "last", xmlstore::kNodeElement)).GetName(), "last");
  EXPECT_EQ(CXmlNodeWrapper(root.InsertNode(0, "first", xmlstore::kNodeElement)).GetName(), "first");
  root.InsertNode(99, "past", xmlstore::kNodeElement);
  root.InsertNode(-7, "negative", xmlstore::kNodeElement);
  // At this point the children are first, a, b, last, past, negative. Index 2 is b, so the new
  // node goes in before it. Both -7 and 99 appended at the end.
  root.InsertNode(2, "middle", xmlstore::kNodeElement);
  std::string names;
  for (int i = 0; CXmlNodeWrapper(root.GetChild(i)).IsValid(); ++i)
    names += CXmlNodeWrapper(root.GetChild(i)).GetName() + " ";
  EXPECT_EQ(names, "first a middle b last past negative ");
  // A negative index means the end only when inserting. When reading it finds nothing.
  EXPECT_FALSE(root.GetChild(-1));

  for (const char* bad : {"", "1abc", "a b", "a/b", "<x>", "-a", "a&b"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(codeOf([&] { root.InsertNode(-1, bad, xmlstore::kNodeElement); }), xmlstore::kErrorInvalidArgument);
  }
  EXPECT_EQ(codeOf([&] { root.InsertNode(-1, "x", 2); }), xmlstore::kErrorInvalidArgument) << "attribute type";
  // Prefixes, dots, digits and hyphens after the first character, and non-ASCII letters are all
  // allowed in names.
  EXPECT_TRUE(root.InsertNode(-1, "ns:name.x-1_\xC3\xA9", xmlstore::kNodeElement));

  // A comment has no name, so the empty string that is refused for an element is accepted here.
  CXmlNodeWrapper comment(root.InsertNode(-1, "", xmlstore::kNodeComment));
  comment.SetText(" note ");
  EXPECT_EQ(CXmlNodeWrapper(root.SelectNode("comment()")).GetText(), " note ");
  EXPECT_EQ(root.GetText(), "") << "comments are not text";
}

TEST_F(XmlNodeWrapperTest, TheDocumentKeepsExactlyOneRoot) {
  CXmlNodeWrapper root = load("<r><a/></r>");
  // "/" selects the document node above the root element, the place where a second root could be
  // added.
  CXmlNodeWrapper document(root.SelectNode("/"));
  ASSERT_TRUE(document.IsValid());
  EXPECT_EQ(codeOf([&] { document.InsertNode(-1, "second", xmlstore::kNodeElement); }),
            xmlstore::kErrorInvalidArgument);
  EXPECT_EQ(codeOf([&] { document.InsertNode(-1, "", xmlstore::kNodeText); }), xmlstore::kErrorInvalidArgument);
  // Setting text replaces all children, which here would remove the root element, so it is
  // refused. A comment beside the root is allowed, as the next check shows.
  EXPECT_EQ(codeOf([&] { document.SetText("everything gone"); }), xmlstore::kErrorFail);
  EXPECT_TRUE(document.InsertNode(0, "", xmlstore::kNodeComment));
  EXPECT_EQ(CXmlNodeWrapper(m_document.GetDocumentElement()).GetName(), "r");
  EXPECT_TRUE(root.SelectNode("a"));
}

TEST_F(XmlNodeWrapperTest, AttributesReadLikeTheStoredFilesExpect) {
  // Only "true" counts as true, in any letter case; "yes" and "1" do not. Numbers are read from
  // the front: "12abc" gives 12, "abc" gives 0, leading blanks are skipped, and a value too large
  // for an int stops at 2147483647.
  CXmlNodeWrapper root = load(
      "<r name='n' t1='TRUE' t2='True' f1='yes' f2='1' f3='' i1='abc' i2='12abc' i3=' -5' i4='99999999999'>"
      "text</r>");
  EXPECT_TRUE(root.HasAttribute("name"));
  EXPECT_FALSE(root.HasAttribute("Name"));
  for (const char* name : {"t1", "t2"}) EXPECT_TRUE(root.GetAttributeBool(name)) << name;
  for (const char* name : {"f1", "f2", "f3", "missing"}) EXPECT_FALSE(root.GetAttributeBool(name)) << name;
  EXPECT_EQ(root.GetAttributeInt("missing"), -1);
  EXPECT_EQ(root.GetAttributeInt("i1"), 0);
  EXPECT_EQ(root.GetAttributeInt("i2"), 12);
  EXPECT_EQ(root.GetAttributeInt("i3"), -5);
  EXPECT_EQ(root.GetAttributeInt("i4"), 2147483647);
  EXPECT_EQ(root.GetAttribute("name"), "n");
  EXPECT_EQ(root.GetAttribute("missing"), "");

  root.SetAttribute("name", "replaced");
  root.SetAttribute("added", "a\"b<c");
  EXPECT_EQ(root.GetAttribute("name"), "replaced");
  EXPECT_EQ(root.GetAttribute("added"), "a\"b<c");
  EXPECT_EQ(codeOf([&] { root.SetAttribute("bad name", "x"); }), xmlstore::kErrorInvalidArgument);

  // A text node is the reverse of an empty wrapper: reading an attribute raises, while setting one
  // does nothing.
  CXmlNodeWrapper text(root.GetChild(0));
  EXPECT_EQ(codeOf([&] { text.GetAttribute("name"); }), xmlstore::kErrorPointer);
  text.SetAttribute("name", "x");  // no attributes on text: nothing happens
  EXPECT_FALSE(text.HasAttribute("name"));
}

TEST_F(XmlNodeWrapperTest, NameDropsTheNamespacePrefix) {
  CXmlNodeWrapper root = load("<p:root xmlns:p='urn:x'><plain/>t</p:root>");
  EXPECT_EQ(root.GetName(), "root");
  EXPECT_EQ(CXmlNodeWrapper(root.GetChild(0)).GetName(), "plain");
  // A text node has no name, so it gives an empty string.
  EXPECT_EQ(CXmlNodeWrapper(root.GetChild(1)).GetName(), "");
  EXPECT_EQ(load("<a:b:c/>").GetName(), "c") << "the part after the last colon";
}

TEST_F(XmlNodeWrapperTest, CopiesShareTheNodeAndKeepTheOwnershipFlag) {
  CXmlNodeWrapper root = load("<r><a>1</a><b>2</b></r>");
  // The second argument clears the ownership flag, and the copy made next takes that over.
  CXmlNodeWrapper lent(root.SelectNode("a"), false);
  CXmlNodeWrapper copy(lent);
  EXPECT_FALSE(copy.IsOwner());
  // Assigning a node makes the copy refer to b but leaves its flag unchanged. It does not write
  // through to the node "lent" refers to, which still reads "1".
  copy = root.SelectNode("b");
  EXPECT_FALSE(copy.IsOwner());
  EXPECT_EQ(copy.GetText(), "2");
  EXPECT_EQ(lent.GetText(), "1");
}
