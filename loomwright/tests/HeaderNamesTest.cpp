// The names a C header defines at file scope, read from its text: what a node's
// build knows of the installation before any generated file.

#include "model/HeaderNames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Names = std::vector<std::pair<std::string, std::string>>;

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
    EXPECT_EQ(namesOf(header),
              (Names{{"LINKED_H", "header guard"}, {"L1_Count", "type"}, {"L1_Queue", "tag"},
                     {"L1_Send", "function"}, {"L1_Inner", "object"}, {"L1_After", "object"}}));
}

TEST(HeaderNames, OfBrokenOrEmptyTextAreWhatCanBeRead)
{
    EXPECT_TRUE(namesOf("").empty());
    EXPECT_TRUE(namesOf("#\n#define\n#define 3x\n").empty());
    EXPECT_EQ(namesOf("/* unterminated\n#define Hidden 1\n"), Names{});
    EXPECT_EQ(namesOf("struct\n}}}))\nint tail;\n"), (Names{{"tail", "object"}}));
    EXPECT_EQ(namesOf("\"open string\n#define After 1\n"), (Names{{"After", "macro"}}));
}

} // namespace
