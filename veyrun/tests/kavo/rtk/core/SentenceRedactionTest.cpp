/*
 * Checks that redactSentences hides the password in receiver sentences and leaves all other text
 * as it was. Each table row pairs a text with the form to be shown, and one parameterized test
 * compares them. The password's place depends on the sentence name.
 */
#include "kavo/rtk/core/SentenceRedaction.h"

#include <gtest/gtest.h>

namespace kavo::test {
namespace {

struct RedactionCase {
  const char* name;
  const char* text;
  const char* shown;
};

class SentenceRedactionTest : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(SentenceRedactionTest, MasksOnlyThePasswordField) {
  EXPECT_EQ(redactSentences(QString::fromUtf8(GetParam().text)).toStdString(),
            std::string(GetParam().shown));
}

// The mask is three stars, so ****5a is the mask followed by the checksum's own star. The checksum
// digits stay as they were. A password may end at a comma, a star, a line break or the end of the
// text; an empty one gets no mask.
INSTANTIATE_TEST_SUITE_P(
    Sentences, SentenceRedactionTest,
    ::testing::Values(
        RedactionCase{"ntrip", "$OV,NTRIP,h,2101,mp,me,pw*5a", "$OV,NTRIP,h,2101,mp,me,****5a"},
        RedactionCase{"apnmes", "$OV,APNMES,web,me,pw,*00", "$OV,APNMES,web,me,***,*00"},
        RedactionCase{"ntripmes", "$OV,NTRIPMES,0,h,2101,mp,me,pw*00",
                      "$OV,NTRIPMES,0,h,2101,mp,me,****00"},
        RedactionCase{"apn", "$OV,APN,0,web,me,pw*00",
                      "$OV,APN,0,web,me,***"
                      "*00"},
        RedactionCase{"emptyPassword", "$OV,APN,0,12345,,*6b", "$OV,APN,0,12345,,*6b"},
        RedactionCase{"shortSentence", "$OV,NTRIP,h*00", "$OV,NTRIP,h*00"},
        RedactionCase{"otherSentence", "$OV,ECODE,1,2,3,4,5*00", "$OV,ECODE,1,2,3,4,5*00"},
        RedactionCase{"plainNmea", "$GPGGA,1,2,3,4*00", "$GPGGA,1,2,3,4*00"},
        RedactionCase{"twoInAChunk", "send:$OV,NTRIP,h,1,m,u,a*00 \n $OV,APN,0,w,u,b\r\n",
                      "send:$OV,NTRIP,h,1,m,u,****00 \n $OV,APN,0,w,u,***\r\n"},
        RedactionCase{"noChecksumYet", "$OV,APNMES,web,me,pw", "$OV,APNMES,web,me,***"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavo::test
