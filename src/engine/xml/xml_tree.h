#pragma once
// A thin, library-neutral face of the XML library: reading a parsed document element by
// element, and building one in the record file layout.
#include <memory>
#include <string>
#include <string_view>

namespace brivo::xml {

// One element of a parsed document; valid while its Document lives.
class Element {
 public:
  Element() = default;
  explicit operator bool() const { return node_ != nullptr; }
  std::string_view Name() const;
  // The element's own character data (text and CDATA), exactly as written.
  std::string Text() const;
  // True when that character data holds more than whitespace (no copy is made).
  bool HasText() const;
  Element FirstChild() const;   // first child element
  Element NextSibling() const;  // next sibling element

 private:
  friend class Document;
  explicit Element(void* node) : node_(node) {}
  void* node_ = nullptr;
};

class Document {
 public:
  // Nothing when the text is not a well-formed document with exactly one root element.
  static std::unique_ptr<Document> Parse(std::string_view text);
  ~Document();
  Element Root() const;

 private:
  Document();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Builds a document whose root carries the xsd and xsi namespace declarations.
class Builder {
 public:
  class Node {
   public:
    Node Add(std::string_view name);      // appends a child element
    void SetText(std::string_view text);  // empty text leaves an empty element

   private:
    friend class Builder;
    explicit Node(void* node) : node_(node) {}
    void* node_;
  };

  explicit Builder(std::string_view root_name);
  ~Builder();
  Node Root();
  // UTF-8 with byte-order mark and declaration, two-space indent, LF line ends, each
  // element on its own line, no line feed after the root's closing tag.
  std::string ToString() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brivo::xml
