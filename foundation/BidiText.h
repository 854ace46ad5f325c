#pragma once
#include <string>
#include <string_view>

// Directional isolates (U+2066 LRI, U+2067 RLI, U+2068 FSI ... U+2069 PDI) keep a name, a number or a path
// in its own reading order inside a sentence of the other direction. Some text renderers do not know them:
// they draw a box for the closing mark and let the sentence's punctuation run into the name. Embeddings
// (U+202A LRE, U+202B RLE ... U+202C PDF) are known everywhere and give the same picture for a run that
// reads one way. This turns each isolate into the embedding of its direction: LRI gives LRE, RLI gives RLE,
// and FSI gives the direction of the first strong character before its PDI (left to right when there is
// none). Text without isolates comes back unchanged; an isolate left open is closed at the end.
std::wstring IsolatesAsEmbeddings(std::wstring_view text);

// Each line of text as a right-to-left embedding (U+202B ... U+202C, its isolates turned into embeddings
// as above): it reads right to left, its full stops and numbers in their places, also where the control
// that draws it lays out its paragraphs left to right. Empty lines stay empty.
std::wstring AsRightToLeftText(std::wstring_view text);
