// Answers as the server writes them, read and checked as the client does.

#include "regatta/tarv_answers.h"

#include <gtest/gtest.h>

#include "regatta/tarv_requests.h"
#include "regatta/wind_calculator.h"
#include "test_keys.h"

namespace {

// The server's token comes first, then the client's. Signature lines cover only the server's
// token, while the position report answer is tied to both.
const TTARVSession kSession{"SRVTOK77", "AB12CD34EF"};

std::string Join(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\r\n";
  return t;
}

// s and server hold the two sides of one 206-bit key pair, so a test can sign as the server and
// check with the client's settings. SkLine gives a signature line that is valid for kSession.
class Answers : public ::testing::Test {
 protected:
  TRegattaSettings s = TestSettings(Key206());
  TTARVSecretAgent server = ServerAgent(Key206());
  std::string SkLine() { return "sk:" + SignLine(s, server, kSession.fSrvToken); }
};

TEST(NameValueAnswer, NamesIgnoreCaseAndTheFirstLineWins) {
  // A line splits at its first equals sign, so the value of msg keeps the others. LAT and lat are
  // the same name, and the later 9 is never seen.
  const TNameValueAnswer a("st=ok\r\nLAT=-23.5\nlat=9\nmsg==x=\nnoequals\nn=abc\n");
  EXPECT_TRUE(a.IsOk());
  EXPECT_EQ(a.Value("lat"), "-23.5");
  EXPECT_DOUBLE_EQ(a.FloatValue("Lat", 0), -23.5);
  EXPECT_EQ(a.Value("msg"), "=x=");
  EXPECT_EQ(a.Value("missing"), "");
  EXPECT_FALSE(a.HasName("noequals"));
  // The default is used both for a value that is not a number and for a missing name, so callers
  // cannot tell the two apart.
  EXPECT_EQ(a.IntValue("n", -1), -1);
  EXPECT_EQ(a.IntValue("coins", 0), 0);
  EXPECT_FALSE(TNameValueAnswer("st=error\nemsg=x").IsOk());
  // CR LF is one break, and a lone CR or LF is one too. An empty line in the middle is kept, since
  // line positions matter to some readers, but a final break adds no extra line.
  EXPECT_EQ(SplitAnswerLines("a\r\nb\rc\n\nd"), (std::vector<std::string>{"a", "b", "c", "", "d"}));
  EXPECT_EQ(SplitAnswerLines("a\r\n"), (std::vector<std::string>{"a"}));
}

TEST(NameValueAnswer, RaceTimes) {
  EXPECT_DOUBLE_EQ(ReadAnswerDateTime("2026-12-18 22:30:00"),
                   EncodeDateTime(2026, 12, 18, 22, 30, 0));
  // The day-first form used in race lines is not accepted here. 0 stands for both unreadable and
  // empty text.
  EXPECT_EQ(ReadAnswerDateTime("18/12/26 22:30"), 0);
  EXPECT_EQ(ReadAnswerDateTime(""), 0);
}

TEST_F(Answers, LoginTokenAndWholeAnswerSignatures) {
  // The last line contains ss=1 inside its text, which must not be taken for the signature line.
  std::vector<std::string> lines = {"st=ok",
                                    "tok=" + kSession.fSrvToken,
                                    "ts=" + SignToken(s, server, kSession.fSrvToken),
                                    "coins=5",
                                    "race=",
                                    "msg=the boss=1"};
  // The signature covers the lines collected so far, so it has to be computed last and appended
  // last.
  lines.push_back("ss=" + SignWholeAnswer(s, server, lines));
  // The blank lines at the end must not disturb the check: they are dropped before the signature
  // line is looked for.
  const TNameValueAnswer a(Join(lines) + "\r\n  \r\n");
  EXPECT_TRUE(CheckTokenSignature(s, a.Value("tok"), a.Value("ts")));
  EXPECT_TRUE(CheckWholeAnswer(s, a.Lines(), a.Value("ss")));

  std::vector<std::string> tampered = a.Lines();
  tampered[3] = "coins=500";
  EXPECT_FALSE(CheckWholeAnswer(s, tampered, a.Value("ss")));
  EXPECT_FALSE(CheckTokenSignature(s, "OTHERTOK", a.Value("ts")));
  // An answer without an ss line yields an empty signature, which has to fail like a wrong one.
  EXPECT_FALSE(CheckWholeAnswer(s, a.Lines(), ""));
  // A line after the signature line keeps it in the signed text: the check fails.
  std::vector<std::string> trailing = a.Lines();
  trailing.push_back("extra=1");
  EXPECT_FALSE(CheckWholeAnswer(s, trailing, a.Value("ss")));
  // Broken key settings make every check fail, never throw.
  TRegattaSettings broken = s;
  broken.fModulus = "not a number";
  EXPECT_FALSE(CheckTokenSignature(broken, a.Value("tok"), a.Value("ts")));
}

TEST_F(Answers, PositionReportAnswerCheck) {
  const std::vector<std::string> rest = {"st=ok", "msg=hello", "clas=3", "b1=Other;1;2;3;4;5;6;7"};
  // The signed text is the other lines run together without line breaks. The sk line is left out
  // of it, wherever it stands in the answer.
  std::string restText;
  for (const std::string& l : rest) restText += l;
  const std::string sk = SignPositionReportAnswer(s, server, kSession, restText);
  const std::string answer = Join({rest[0], "sk=" + sk, rest[1], rest[2], rest[3]});
  EXPECT_EQ(CheckPositionReportAnswer(s, kSession, answer), TPutPointVerdict::ok);
  // The added line becomes part of the text to check, so the old signature no longer fits.
  EXPECT_EQ(CheckPositionReportAnswer(s, kSession, answer + "hitland=1\r\n"),
            TPutPointVerdict::badKey);
  EXPECT_EQ(CheckPositionReportAnswer(s, {kSession.fSrvToken, "OTHERCLIEN"}, answer),
            TPutPointVerdict::badKey);
  // noKey is kept for an answer without any sk line; one that is present but unreadable is badKey.
  EXPECT_EQ(CheckPositionReportAnswer(s, kSession, Join(rest)), TPutPointVerdict::noKey);
  EXPECT_EQ(CheckPositionReportAnswer(s, kSession, "sk=***\n"), TPutPointVerdict::badKey);
}

TEST_F(Answers, SignatureLineVerdictRule) {
  // Correctly signed, but for another token, so it must count as invalid in this session.
  const std::string bad = "sk:" + SignLine(s, server, "ANOTHER");
  const std::string answer = Join(
      {"before", SkLine(), "one", "", "  two  ", "sk:", "three", bad, "four", SkLine(), "five"});
  // The verdict starts false, so "before" is unverified. The first signature line turns it true
  // for "one" and the trimmed "two", an empty sk: leaves it as it is for "three", the wrong one
  // turns it false for "four", and the last restores it for "five".
  const TSignedAnswer a = ReadSignedAnswer(s, kSession.fSrvToken, answer);
  std::vector<std::string> verified;
  for (const TVerifiedLine& l : a.fVerified) verified.push_back(l.fText);
  EXPECT_EQ(verified, (std::vector<std::string>{"one", "two", "three", "five"}));
  // The index counts all lines of the answer, signature and empty ones included: before 0, sk 1,
  // one 2, empty 3, two 4.
  EXPECT_EQ(a.fVerified[1].fLineIndex, 4);
  EXPECT_EQ(a.fUnverified, (std::vector<std::string>{"before", "four"}));
  // Not logged in: a signature line leaves the verdict false.
  EXPECT_TRUE(ReadSignedAnswer(s, "", answer).fVerified.empty());
  EXPECT_EQ(ReadSignedAnswer(s, kSession.fSrvToken, answer, 3).fVerified.size(), 1u);
}

TEST_F(Answers, RacesAndVenues) {
  const std::string v11 = "V;Rio;Rio bay;rio.png;5;N;12.5;-22.9;43.1;90;15";
  // One signature line vouches for all lines after it. Of the venues, one has ten fields instead
  // of eleven and one a gate count that is not a number; Race2 has an unreadable start time. Each
  // is dropped alone, and the unknown kind X is ignored.
  const std::string answer =
      Join({SkLine(), v11, "V;Ten;d;b;5;N;12.5;-22.9;43.1;90", "V;Bad;d;b;x;N;1;1;1;1;1",
            "R;Race1;Rio;18/12/26 22:30;19/12/26 01:30;4;open", "R;Race2;Rio;bad;x;4;open",
            "X;1;2;3;4;5;6;7"});
  std::vector<TRegattaVenue> venues;
  std::vector<TRegatta> races;
  ReadRacesAnswer(s, kSession.fSrvToken, answer, venues, races);
  ASSERT_EQ(venues.size(), 1u);
  EXPECT_EQ(venues[0].fName, "Rio");
  EXPECT_EQ(venues[0].fGateCount, 5);
  EXPECT_FLOAT_EQ(venues[0].fLon, 43.1f);
  EXPECT_FLOAT_EQ(venues[0].fWindSpeed, 15);
  ASSERT_EQ(races.size(), 1u);
  EXPECT_EQ(races[0].fVenueName, "Rio");
  EXPECT_DOUBLE_EQ(races[0].fStartTime, EncodeDateTime(2026, 12, 18, 22, 30, 0));
  EXPECT_EQ(races[0].fBoatCount, 4);

  // A signed venue whose numbers make no sense is dropped, the others stay.
  const char* nonsense[] = {
      "V;A;d;b;5;N;12.5;-22.9;-22e9;90;15",  // longitude far off the globe
      "V;B;d;b;5;N;12.5;91;43.1;90;15",      "V;C;d;b;5;N;12.5;-22.9;181;90;15",
      "V;D;d;b;-1;N;12.5;-22.9;43.1;90;15",  "V;E;d;b;5;N;-3;-22.9;43.1;90;15",
      "V;F;d;b;5;N;12.5;-22.9;43.1;1e30;15", "V;G;d;b;5;N;12.5;-22.9;43.1;90;-2",
      "V;H;d;b;5;N;12.5;1e300;43.1;90;15",
  };
  // These fields parse as numbers but lie out of range, some only just, such as latitude 91 and
  // longitude 181. The valid venue follows each time to show that reading goes on.
  for (const char* line : nonsense) {
    ReadRacesAnswer(s, kSession.fSrvToken, Join({SkLine(), line, v11}), venues, races);
    // The same vectors are passed in every round, so a count of 1 also shows that each call
    // replaces their contents.
    ASSERT_EQ(venues.size(), 1u) << line;
    EXPECT_EQ(venues[0].fName, "Rio") << line;
  }

  // Without a valid signature line both lists end up empty.
  ReadRacesAnswer(s, kSession.fSrvToken, Join({v11}), venues, races);
  EXPECT_TRUE(venues.empty());
  EXPECT_TRUE(races.empty());
}

TEST(VenueTexts, WindPartOnlyWithWind) {
  TRegattaVenue v;
  v.fName = "Rio";
  v.fLength = 12.46f;
  v.fGateCount = 5;
  v.fLat = -22.5f;
  v.fLon = 43.25f;
  EXPECT_EQ(VenueDetailText(v), "12.5 NM - 5 gates");
  // Longitude counts positive to the west: 43.25 reads 15 minutes past 43 degrees W, while the
  // negative latitude is south. The literal is split after the degree sign because a hex escape
  // would otherwise swallow the digits that follow.
  EXPECT_EQ(VenueDescriptionText(v),
            "Rio    22\xC2\xB0"
            "30.00'S  43\xC2\xB0"
            "15.00'W  Len:12.5 NM  -  gates: 5");
  v.fWindSpeed = 14.6f;
  v.fWindDir = 88.6f;
  // The speed is rounded to whole knots and the direction becomes the nearest compass name: 88.6
  // degrees reads E.
  EXPECT_EQ(VenueDetailText(v), "12.5 NM - 5 gates wind:15 kn from E");
}

TEST_F(Answers, GatesAreNumberedInAnswerOrder) {
  // Five fields are the least, so gate 8 is dropped, as is the line starting with x. Unreadable
  // orientation or length does not drop a gate; it only leaves the defaults.
  const std::string answer =
      Join({SkLine(), "1;2;5;t5;0", "1;2;10001;ta;1;A;45;200", "x;2;10002;bad;1",
            "1;2;20000;tb;1;B;north;long", "1;2;7;t7;0;C", "1;2;8;t8"});
  const std::vector<TGate> gates = ReadGatesAnswer(s, kSession.fSrvToken, answer);
  ASSERT_EQ(gates.size(), 4u);
  // Gates 5 and 7 keep number 0, and the others count up from 1. The dropped line between 10001
  // and 20000 uses up no number.
  const int ids[] = {5, 10001, 20000, 7}, seqs[] = {0, 1, 2, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(gates[i].fGateID, ids[i]);
    EXPECT_EQ(gates[i].fGateSeq, seqs[i]);
  }
  EXPECT_EQ(gates[0].fOrientation, -1);
  EXPECT_EQ(gates[0].fLineLen, 100);
  EXPECT_EQ(gates[0].fName, "");
  EXPECT_EQ(gates[1].fOrientation, 45);
  EXPECT_EQ(gates[1].fLineLen, 200);
  EXPECT_EQ(gates[1].fGateToken, "ta");
  EXPECT_EQ(gates[2].fOrientation, -1);
  EXPECT_EQ(gates[2].fLineLen, 100);
  EXPECT_EQ(gates[3].fName, "C");
}

TEST_F(Answers, GateCrossedCoinsAndMessages) {
  // The face value is the third field and the signature an optional fifth. The unreadable value
  // and the three-field line give no coin.
  const std::string answer =
      Join({"gate already crossed", SkLine(), "a;b;25;1;sigX", "a;b;10;2", "a;b;x;2", "a;b;5"});
  const TGateCrossedAnswer a = ReadGateCrossedAnswer(s, kSession.fSrvToken, answer);
  ASSERT_EQ(a.fCoins.size(), 2u);
  EXPECT_EQ(a.fCoins[0].fFaceValue, 25);
  EXPECT_EQ(a.fCoins[0].fSignature, "sigX");
  EXPECT_EQ(a.fCoins[1].fSignature, "");
  // The message is the line ahead of the signature line. Verified lines that fail to parse as
  // coins are not shown as messages.
  EXPECT_EQ(a.fMessages, (std::vector<std::string>{"gate already crossed"}));
}

TEST_F(Answers, WindSamplesMustStandOnTheirLines) {
  const TDateTime t0 = 46000.5;
  TWindCalculator w;
  // Each line starts with its sample's number, which must match its position. The sixth line is
  // beyond the five samples and is ignored.
  const std::string good =
      Join({SkLine(), "0;10;350", "1;11.5;355", "2;12;0", "3;13;10", "4;14;20", "9;99;99"});
  ASSERT_TRUE(ReadWindsAnswer(s, kSession.fSrvToken, good, t0, w));
  EXPECT_DOUBLE_EQ(w.fTimestamp, t0);
  // The samples are not evenly spaced: number 1 lies half an hour after the stamp, number 4 three
  // hours.
  EXPECT_DOUBLE_EQ(w.fTimes[1], t0 + 30 * kOneMinute);
  EXPECT_DOUBLE_EQ(w.fTimes[4], t0 + 3 * kOneHour);
  EXPECT_FLOAT_EQ(w.fTWSs[1], 11.5f);
  EXPECT_FLOAT_EQ(w.fTWDs[4], 20);

  const std::string swapped =
      Join({SkLine(), "1;11.5;355", "0;10;350", "2;12;0", "3;13;10", "4;14;20"});
  // The lines are signed and readable, but the first one says 1 where 0 belongs. One misplaced
  // sample rejects the whole answer.
  EXPECT_FALSE(ReadWindsAnswer(s, kSession.fSrvToken, swapped, t0, w));
  // A refused answer also clears the calculator, so the earlier wind does not survive it.
  EXPECT_EQ(w.fTimestamp, 0);
  EXPECT_FALSE(ReadWindsAnswer(s, kSession.fSrvToken, good, 0, w)) << "no stamp, no wind";
  EXPECT_FALSE(ReadWindsAnswer(s, "", good, t0, w)) << "not logged in";
  const std::string unsigned_ =
      Join({"sk:", "0;10;350", "1;11.5;355", "2;12;0", "3;13;10", "4;14;20"});
  EXPECT_FALSE(ReadWindsAnswer(s, kSession.fSrvToken, unsigned_, t0, w));
}

TEST(BoatLines, FieldCountsDecideWhatIsRead) {
  TBoatLine b;
  // Eight fields are the least, and the last of them is not checked as a number, so garbage
  // passes.
  EXPECT_TRUE(ReadBoatLine("Zeus;-23.5;43.25;6.5;270;0;0;garbage", b));
  EXPECT_EQ(b.fName, "Zeus");
  EXPECT_DOUBLE_EQ(b.fLon, 43.25);
  EXPECT_FALSE(ReadBoatLine("Zeus;-23.5;43.25;6.5;270;0;0", b)) << "7 fields";
  EXPECT_FALSE(ReadBoatLine("Zeus;-23.5;x;6.5;270;0;0;0", b));
  EXPECT_TRUE(ReadBoatLine("Z;1;2;3;4;5;6;7;8;T;18/12/26 10:00:00;11;12", b));
  EXPECT_EQ(b.fFinished, "T");
  EXPECT_EQ(b.fFinishTime, "18/12/26 10:00:00");
  EXPECT_FALSE(ReadBoatLine("Z;1;2;3;4;5;6;7;x;T;t;11;12", b)) << "field 8 read with 13 fields";
  EXPECT_FALSE(ReadBoatLine("Z;1;2;3;4;5;6;7;8;T;t;11;12;bad", b)) << "field 13 with 14 fields";
}

TEST(BoatLines, CompetitorsStopAtTheFirstGap) {
  const TNameValueAnswer a(
      "st=ok\nb1=A;1;2;3;4;5;6;7\nb2=B;1;2;3;4;5;6;7\nb4=D;1;2;3;4;5;6;7\nb10=J;1;2;3;4;5;6;7\n");
  // There is no b3, so reading ends after two boats and never gets to b4 or b10.
  const std::vector<TBoatLine> boats = ReadCompetitors(a);
  ASSERT_EQ(boats.size(), 2u);
  EXPECT_EQ(boats[1].fName, "B");
  // A line that cannot be read ends the list just as a missing one does, even though b2 is good.
  EXPECT_TRUE(ReadCompetitors(TNameValueAnswer("b1=A;1;2\nb2=B;1;2;3;4;5;6;7")).empty());
}

// The suffix completes a 13-field line, the form that carries the finish flag and time.
TEST(Ranking, NumbersLinesAndTimesFinishesFromTheWinner) {
  const std::string finished = ";7;8;T;18/12/26 10:00:00;11;12";
  const std::string answer =
      "Win;1;2;3;4;5;6" + finished +
      "\n\nSecond;1;2;3;4;5;6;7;8;T;18/12/26 10:05:30;11;12\nbad\nThird;1;2;3;4;5;6;7\n";
  const std::vector<std::string> items = ReadRankingAnswer(answer, -3 * kOneHour);
  EXPECT_EQ(items, (std::vector<std::string>{"1- Win Finished 07:00:00 L",
                                             "3- Second Finished  + 00:05:30", "5- Third"}));
  const std::vector<std::string> noWinner =
      ReadRankingAnswer("Lead;1;2;3;4;5;6;7\nSecond;1;2;3;4;5;6" + finished, 0);
  // The leader has not finished, so there is no time to measure from and the second boat's text
  // ends without one.
  EXPECT_EQ(noWinner, (std::vector<std::string>{"1- Lead", "2- Second Finished "}));
}

}  // namespace
