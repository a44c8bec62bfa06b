// The names a C header defines at file scope, read from its text as the compiler
// reads it: what a node's build knows of the installation before any generated file.

#include "model/HeaderNames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Names = std::vector<std::pair<std::string, std::string>>;

// Gives the definitions as pairs of name and kind, in the order the reader reports them. The
// comparisons are between vectors, so a changed order or a repeated name fails a test just as a
// missing one does.
Names namesOf(const std::string& text)
{
    Names names;
    for (const headerNames::Defined& defined : headerNames::read(text))
        names.emplace_back(defined.name, defined.kind);
    return names;
}

TEST(HeaderNames, AreTheFileScopeDefinitionsOfEveryKind)
{
    const std::string header = R"(/* A header: the words guard, Hidden and L1_Comment in comments define nothing. */
#ifndef SAMPLE_H
#define SAMPLE_H
#include "other.h"
#define L1_NO_WAIT ((L1_Timeout)0)
#  define L1_MAX(a, b) \
     ((a) > (b) ? (a) : (b))
// #define L1_Commented
typedef unsigned short L1_TaskID;
typedef void (*L1_Handler)(int code, void *context);
typedef enum { L1_OK = 0, L1_FAIL = (1 << 2), L1_TIMEOUT } L1_Status;
struct L1_Packet { int length; char data[8]; };
extern const char *L1_version, L1_build[4];
L1_Status L1_PutPacket(L1_TaskID hub, unsigned timeout);
static inline int L1_Twice(int value) { int local = value; return local * 2; }
const char *L1_Name = "L1_NotAName";
#endif /* SAMPLE_H */
)";
    // Parameters, structure members, local variables and the words inside comments and strings are
    // absent. The enumerators come before L1_Status, since the typedef's name follows the
    // enumeration's body.
    EXPECT_EQ(namesOf(header),
              (Names{{"SAMPLE_H", "header guard"}, {"L1_NO_WAIT", "macro"}, {"L1_MAX", "macro"},
                     {"L1_TaskID", "type"}, {"L1_Handler", "type"}, {"L1_OK", "enumerator"},
                     {"L1_FAIL", "enumerator"}, {"L1_TIMEOUT", "enumerator"}, {"L1_Status", "type"},
                     {"L1_Packet", "tag"}, {"L1_version", "object"}, {"L1_build", "object"},
                     {"L1_PutPacket", "function"}, {"L1_Twice", "function"}, {"L1_Name", "object"}}));
}

TEST(HeaderNames, InsideCLinkageBlocksAreAtFileScope)
{
    const std::string header = R"(#ifndef LINKED_H
#define LINKED_H
#ifdef __cplusplus
extern "C" {
#endif
typedef int L1_Count;
struct L1_Queue { int head; };
int L1_Send(L1_Count count);
extern "C" { int L1_Inner; }
#ifdef __cplusplus
}
#endif
int L1_After;
#endif
)";
    // A linkage block's braces leave its contents at file scope, so even L1_Inner in the nested
    // block counts. A structure's braces do not, which keeps `head` out.
    EXPECT_EQ(namesOf(header),
              (Names{{"LINKED_H", "header guard"}, {"L1_Count", "type"}, {"L1_Queue", "tag"},
                     {"L1_Send", "function"}, {"L1_Inner", "object"}, {"L1_After", "object"}}));
}

TEST(HeaderNames, OfBrokenOrEmptyTextAreWhatCanBeRead)
{
    EXPECT_TRUE(namesOf("").empty());
    // A directive without a name, or with one that starts with a digit, defines nothing.
    EXPECT_TRUE(namesOf("#\n#define\n#define 3x\n").empty());
    // An unterminated comment reaches to the end of the text and hides the directive.
    EXPECT_EQ(namesOf("/* unterminated\n#define Hidden 1\n"), Names{});
    // Surplus closing marks cannot take the scope below file scope, so `tail` still counts.
    EXPECT_EQ(namesOf("struct\n}}}))\nint tail;\n"), (Names{{"tail", "object"}}));
    // An unterminated string ends with its line, so the directive on the next line is read.
    EXPECT_EQ(namesOf("\"open string\n#define After 1\n"), (Names{{"After", "macro"}}));
}

// The forms in which the compiler's reading of the lines and tokens differs from the
// plain one; each names what gcc defines or declares with it.
struct Form
{
    const char* title;
    std::string text;
    Names names;
};

const std::vector<Form>& forms()
{
    // Some inputs need care in their spelling. The trigraph is written with an escaped question
    // mark to keep this file's own compiler from replacing it, and the zero byte is added as a
    // character because a literal converted to a string would end there. Where a line is
    // continued, the next directive becomes part of the macro's text: in the case with a blank
    // after the backslash, L1_B is not defined.
    static const std::vector<Form> list = {
        {"CR-only line ends", "#ifndef G_H\r#define G_H\r#define L1_A 1\rint L1_f(void);\r",
         {{"G_H", "header guard"}, {"L1_A", "macro"}, {"L1_f", "function"}}},
        {"CRLF line ends", "#define L1_A 1\r\nint L1_v;\r\n", {{"L1_A", "macro"}, {"L1_v", "object"}}},
        {"a byte-order mark before the first directive", "\xEF\xBB\xBF#define L1_A 1\n", {{"L1_A", "macro"}}},
        {"digraphs", "%:define L1_A 1\n  %: define L1_B <% %>\nstruct L1_S <% int x; %>; int L1_v<:3:>;\n",
         {{"L1_A", "macro"}, {"L1_B", "macro"}, {"L1_S", "tag"}, {"L1_v", "object"}}},
        {"a blank between a backslash and the line end", "#define L1_A 1 \\ \n#define L1_B 2\n", {{"L1_A", "macro"}}},
        {"a line comment continued after a tab", "// note \\\t\n#define L1_A 1\nint L1_v;\n", {{"L1_v", "object"}}},
        {"a backslash before a lone CR", "#define L1_A 1 \\\r#define L1_B 2\r", {{"L1_A", "macro"}}},
        {"a directive name continued", "#def\\\nine L1_A 1\n", {{"L1_A", "macro"}}},
        {"a comment in a directive that ends on a later line", "#define L1_A /* a\n */ int L1_v;\nint L1_w;\n",
         {{"L1_A", "macro"}, {"L1_w", "object"}}},
        {"a '#' after code and a comment of several lines", "int L1_v; /* a\n */ #define L1_A 1\n",
         {{"L1_v", "object"}}},
        {"a '#' after a comment of several lines", "/* a\n */ # /* b */ define L1_A 1\n", {{"L1_A", "macro"}}},
        {"a trigraph, which the GNU dialects leave", "?\?=define L1_A 1\n", {}},
        {"blanks the compiler takes", std::string("#define\fL1_A 1\n\v#define L1_B 1\n") + '\0' + "#define L1_C 1\n",
         {{"L1_A", "macro"}, {"L1_B", "macro"}, {"L1_C", "macro"}}},
        {"a '$' in names", "#define L1_A$B 1\nint L1_v$w;\n", {{"L1_A$B", "macro"}, {"L1_v$w", "object"}}},
        {"a string that holds a comment's start", "#define L1_A \"/*\"\n#define L1_B '\"'\n",
         {{"L1_A", "macro"}, {"L1_B", "macro"}}},
        {"a backslash at the very end", "#define L1_A 1 \\", {{"L1_A", "macro"}}},
    };
    return list;
}

TEST(HeaderNames, AreReadAsTheCompilerReadsTheLines)
{
    for (const Form& form : forms())
        EXPECT_EQ(namesOf(form.text), form.names) << form.title;
}

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Long runs of punctuators move the scope by their counts: deep in braces and
// parentheses, back to file scope, past the end of an enumeration's body or of a
// linkage block, digraphs among them.
TEST(HeaderNames, AreReadThroughLongRunsOfPunctuation)
{
    // The counts are chosen to cross a scope's limit within a run. In the third case 40
    // parentheses are opened and 70 closed, yet B is still an enumerator. In the fourth, 19
    // braces, the enumeration's own and 10 more make 30; closing 11 ends the enumeration's body
    // and leaves 19, one more opens, and the final 20 return to file scope. So x and y are not
    // reported, while `after` is.
    const std::vector<Form> runs = {
        {"deep in a structure", "struct S { int x[" + repeated("(", 40) + repeated("{", 40) + "y" + repeated("}", 40)
             + repeated(")", 40) + "]; };\nint after;\n",
         {{"S", "tag"}, {"after", "object"}}},
        {"deep in an enumeration, in digraphs", "enum E { A = " + repeated("<%", 40) + repeated("%>", 40) + ", B };\nint after;\n",
         {{"E", "tag"}, {"A", "enumerator"}, {"B", "enumerator"}, {"after", "object"}}},
        {"closing more parentheses than are open, in an enumeration",
         "enum E { A = " + repeated("(<%", 40) + repeated(")", 30) + repeated("%>)", 40) + ", B };\nint after;\n",
         {{"E", "tag"}, {"A", "enumerator"}, {"B", "enumerator"}, {"after", "object"}}},
        {"an enumeration's body closed in a run, deep in braces",
         repeated("<%", 19) + "enum E { A = " + repeated("(", 20) + repeated("<%", 10) + repeated("%>", 11) + "<%"
             + repeated(")", 20) + " x, y " + repeated("%>", 20) + ";\nint after;\n",
         {{"E", "tag"}, {"A", "enumerator"}, {"after", "object"}}},
        {"enumerations within one another, deep in braces",
         repeated("{", 30) + "struct S { enum F { B } f; enum E { A, C } e; };" + repeated("}", 30)
             + "\nenum G { D };\nint after;\n",
         {{"S", "tag"}, {"F", "tag"}, {"B", "enumerator"}, {"E", "tag"}, {"A", "enumerator"}, {"C", "enumerator"},
          {"G", "tag"}, {"D", "enumerator"}, {"after", "object"}}},
        {"closing more than is open", "int f(" + repeated(")", 40) + repeated("}", 40) + ";\nextern \"C\" {\nint inside;\n"
             + repeated("}", 20) + "\nint after;\n",
         {{"f", "function"}, {"inside", "object"}, {"after", "object"}}},
    };
    for (const Form& run : runs)
        EXPECT_EQ(namesOf(run.text), run.names) << run.title;
}

// A header is read in pieces of the size its reads happen to give: cut anywhere, in
// a line end, a continuation, a digraph, a comment or a name, it defines the same.
TEST(HeaderNames, AreTheSameWhereverTheReadsCutTheText)
{
    std::string all;
    for (const Form& form : forms())
        all += form.text + "\n";
    // The reference is the joined text read in one go, not the forms' own lists put together:
    // joined, the forms affect one another. The byte-order mark, for one, no longer stands at the
    // start of the text.
    const Names whole = namesOf(all);
    // Both ends are included: cut 0 begins with an empty read, and a cut at the full size leaves
    // nothing for the loop below. The whole text is read again for each cut, so the time grows
    // with the square of its length.
    for (std::size_t cut = 0; cut <= all.size(); ++cut) {
        Names names;
        headerNames::Reader reader([&names](std::string_view name, NameKind kind) {
            // The name arrives as a view and is copied, so the list does not depend on the
            // reader's memory.
            names.emplace_back(std::string(name), kindText(kind));
        });
        reader.read(all.data(), cut);
        // The rest follows in threes, the last piece trimmed to what is left: with 9 bytes and a
        // cut at 2, the pieces start at 2, 5 and 8, and the last holds one byte. Moving the cut by
        // one shifts all later borders too.
        for (std::size_t at = cut; at < all.size(); at += 3)
            reader.read(all.data() + at, std::min<std::size_t>(3, all.size() - at));
        // Tells the reader that no more text follows; the names are compared only after that,
        // since a read may end in the middle of a construct.
        reader.finish();
        ASSERT_EQ(names, whole) << "cut at " << cut;
    }
}

} // namespace
