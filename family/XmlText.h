#pragma once

#include <cstddef>

namespace family
{

// Whether the framework's XML reader can take this text, given as the bytes it will decode. It
// follows text that stops inside a letter past its end and mismeasures a letter written in more
// bytes than it needs; it never returns from a processing instruction ("<?...?>") anywhere but
// at the very start of a document, where the declaration is; a hexadecimal character reference
// ("&#x...") not closed by ';' sends it one character on past whatever stopped it, past the end
// when that was the end; and it reads the name of an entity it does not know as XML of its own.
// So the text must be UTF-8 in its shortest form, and every '&' must begin a reference the
// framework's writer uses: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" or a character's number
// closed by ';'. Any thread.
bool isSafeXmlText(const char* bytes, size_t size, bool startsTheDocument);

} // namespace family
