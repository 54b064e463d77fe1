#pragma once
// Query texts of the regatta requests.
//
// Client: the ".txt" requests (registration, login, enrolment, position report) build their query
//   as name=value pairs joined by "&" and pass the whole text once through URLEncode (so "=" and
//   "&" are escaped too). The ".cgi" requests send their query as built.
// Server: DecodeQuery splits a received query back into its values. A ".txt" query is decoded
//   once as a whole (QueryForm::Encoded, "+" is a blank); a ".cgi" query only has the percent
//   escapes its HTTP client added (QueryForm::Plain, "+" stays "+"). Because the ".txt" values
//   are decoded before the split, a value may itself hold "&" or "key=": the caller names the
//   keys in order and which single value is free text (the password), so the split stays
//   unambiguous. The decoded text before the "sk=" marker is the text the request digest covers.

#include <string>
#include <vector>

// Escapes every byte except ASCII letters, digits and ! $ ' ( ) * - . _ @; a blank becomes "+",
// other bytes (UTF-8) "%XX" with upper-case hexadecimal.
std::string URLEncode(const std::string& text);

// Value of one hexadecimal digit (either case), -1 for any other character.
int HexDigitValue(char c);

enum class QueryForm { Encoded, Plain };
// Percent-decodes text ("+" to blank for Encoded). False on a broken escape ("%" not followed by
// two hexadecimal digits).
bool URLDecode(const std::string& text, QueryForm form, std::string& out);

// One decoded query: the values of the markers in order, and the text its request digest covers.
struct TDecodedQuery {
  std::vector<std::string> fMarkers;  // as given to DecodeQuery
  std::vector<std::string> fValues;   // one per marker, in marker order
  // The decoded text before the "sk=" of the last marker ("b=Boat&" for "b=Boat&sk=..."); the
  // whole decoded text when the last marker is not an "sk=" marker.
  std::string fDigestQuery;
  // The value of a key given by its bare name ("lat"); empty when there is no such marker.
  std::string Value(const std::string& key) const;
};

// Splits a query text into the values of markers, e.g. {"b=", "&p=", "&ct="}. The text must start
// with markers[0] and hold every marker in order. Markers before freeIndex are found from the
// left, markers after it from the right, so only the value at freeIndex may contain the other
// markers (freeIndex -1: every value is found from the left). False when the query is not of
// that form or cannot be decoded.
bool DecodeQuery(const std::string& rawQuery, QueryForm form,
                 const std::vector<std::string>& markers, int freeIndex, TDecodedQuery& out);

// The marker lists of the requests, in the order the client sends them.
extern const std::vector<std::string> kRegBoatMarkers;      // f l e p b po h  (free: p, index 3)
extern const std::vector<std::string> kLoginMarkers;        // b p ct          (free: p, index 1)
extern const std::vector<std::string> kEnrollMarkers;       // b v h           (free: v, index 1)
extern const std::vector<std::string> kPutPointMarkers;     // b lat ... sn sk (free: b, index 0)
// The same with the report's number in its session after the sail number: b lat ... sn n sk.
extern const std::vector<std::string> kPutPointNumberedMarkers;
extern const std::vector<std::string> kGetRacesMarkers;     // b sk            (free: b, index 0)
extern const std::vector<std::string> kGetGatesMarkers;     // b lat lon sk    (free: b, index 0)
extern const std::vector<std::string> kGateCrossedMarkers;  // b gi gt sk    (free: b, index 0)
extern const std::vector<std::string> kGetWindsMarkers;     // b lat lon bs cap sk (free: b)
