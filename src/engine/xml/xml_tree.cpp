/*
 * Wraps pugixml so that its types stay out of the header: elements and nodes carry a bare pointer,
 * which ToNode turns back into a pugixml handle for each call. Reading goes from Parse to Root and
 * then along child and sibling elements, with other node kinds skipped. Building starts with a
 * declaration and a root, grows through Add and SetText, and ends in ToString. The pointers own
 * nothing; the tree belongs to the Document or Builder.
 */
#include "engine/xml/xml_tree.h"

#include <pugixml.hpp>

namespace brivo::xml {
namespace {

pugi::xml_node ToNode(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }

// Returns n itself when it is an element, else the next sibling that is one; a null handle comes
// back when none is left, which makes the Element false and ends a caller's loop.
pugi::xml_node NextElement(pugi::xml_node n) {
  while (n && n.type() != pugi::node_element) n = n.next_sibling();
  return n;
}

bool IsBlank(const char* s) {
  for (; *s; ++s) {
    if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
  }
  return true;
}

}  // namespace

std::string_view Element::Name() const { return ToNode(node_).name(); }

// Joins the direct text children only: for an element holding a, a child element, then c, the
// result is "ac", and the child's own text is left out.
std::string Element::Text() const {
  std::string text;
  for (pugi::xml_node c = ToNode(node_).first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
  }
  return text;
}

bool Element::HasText() const {
  for (pugi::xml_node c = ToNode(node_).first_child(); c; c = c.next_sibling()) {
    if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && !IsBlank(c.value())) return true;
  }
  return false;
}

Element Element::FirstChild() const {
  return Element(NextElement(ToNode(node_).first_child()).internal_object());
}

Element Element::NextSibling() const {
  return Element(NextElement(ToNode(node_).next_sibling()).internal_object());
}

struct Document::Impl {
  pugi::xml_document doc;
  pugi::xml_node root;
};

Document::Document() : impl_(std::make_unique<Impl>()) {}
Document::~Document() = default;

std::unique_ptr<Document> Document::Parse(std::string_view text) {
  // The parser treats NUL as the end of input; XML never holds one.
  if (text.find('\0') != std::string_view::npos) return nullptr;
  // The constructor is private, so make_unique cannot be used here.
  std::unique_ptr<Document> d(new Document());
  // Whitespace is kept so that a string of spaces reads back as written; fragment mode
  // keeps text outside the root visible, so that stray text can be refused below.
  const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment;
  // load_buffer parses a copy of its own, so the caller's text need not outlive the call.
  pugi::xml_parse_result r = d->impl_->doc.load_buffer(text.data(), text.size(), flags);
  if (!r) return nullptr;
  pugi::xml_node root;
  for (pugi::xml_node c : d->impl_->doc.children()) {
    switch (c.type()) {
      case pugi::node_element:
        if (root) return nullptr;
        root = c;
        break;
      // Line breaks around the root arrive as text nodes because whitespace is kept, so blank ones
      // must pass.
      case pugi::node_pcdata:
        if (!IsBlank(c.value())) return nullptr;
        break;
      case pugi::node_cdata:
        return nullptr;
      default:  // declaration, comment, processing instruction, doctype
        break;
    }
  }
  // Fragment mode accepts input without an element, such as whitespace alone, so a missing root is
  // caught here.
  if (!root) return nullptr;
  d->impl_->root = root;
  return d;
}

Element Document::Root() const { return Element(impl_->root.internal_object()); }

struct Builder::Impl {
  pugi::xml_document doc;
  pugi::xml_node root;
};

Builder::Builder(std::string_view root_name) : impl_(std::make_unique<Impl>()) {
  pugi::xml_node decl = impl_->doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  // A string_view need not end in NUL, which pugixml's names require, hence the temporary string.
  impl_->root = impl_->doc.append_child(std::string(root_name).c_str());
  impl_->root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  impl_->root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
}

Builder::~Builder() = default;

Builder::Node Builder::Root() { return Node(impl_->root.internal_object()); }

Builder::Node Builder::Node::Add(std::string_view name) {
  return Node(ToNode(node_).append_child(std::string(name).c_str()).internal_object());
}

void Builder::Node::SetText(std::string_view text) {
  // Appends a text node, so a second call adds to the first text instead of replacing it.
  if (!text.empty()) ToNode(node_).append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

std::string Builder::ToString() const {
  struct Sink : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  } sink;
  impl_->doc.save(sink, "  ", pugi::format_indent | pugi::format_write_bom, pugi::encoding_utf8);
  // The saved tree ends with a line feed after the root, which the record layout leaves out.
  if (!sink.out.empty() && sink.out.back() == '\n') sink.out.pop_back();
  return sink.out;
}

}  // namespace brivo::xml
