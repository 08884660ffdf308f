/*
 * Translates three-character version 2.2 ids through a fixed table, so that the reader can choose
 * a frame's family by its version 2.3 id, and tells which text frames hold slash-separated lists.
 * Both are plain lookups without state.
 */
#include "mp3/id3v2/frame_ids.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace brumo::id3v2::detail {

namespace {

// ID3v2.2 frame ids next to their version 2.3 ids (the frame lists of both standards), plus the
// ids that iTunes writes in version 2.2 tags for frames that came with later versions.
constexpr std::array<std::pair<std::string_view, std::string_view>, 75> v22_to_v23{{
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"},
    {"EQU", "EQUA"}, {"GEO", "GEOB"}, {"GP1", "GRP1"}, {"IPL", "IPLS"}, {"LNK", "LINK"},
    {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"MVI", "MVIN"}, {"MVN", "MVNM"}, {"PCS", "PCST"},
    {"PIC", "APIC"}, {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"},
    {"STC", "SYTC"}, {"TAL", "TALB"}, {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"},
    {"TCP", "TCMP"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDR", "TDRL"}, {"TDS", "TDES"},
    {"TDY", "TDLY"}, {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TID", "TGID"}, {"TIM", "TIME"},
    {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"TMT", "TMED"}, {"TOA", "TOPE"},
    {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"}, {"TP1", "TPE1"},
    {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"},
    {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TS2", "TSO2"}, {"TSA", "TSOA"},
    {"TSC", "TSOC"}, {"TSI", "TSIZ"}, {"TSP", "TSOP"}, {"TSS", "TSSE"}, {"TST", "TSOT"},
    {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"},
    {"TYE", "TYER"}, {"UFI", "UFID"}, {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"},
    {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"}, {"WXX", "WXXX"},
}};

} // namespace

std::string v23_id_for_v22(std::string_view id) {
    for (const auto& [old_id, new_id] : v22_to_v23) {
        // The whole id must match, case included: "TP1" gives "TPE1", while an id that already has
        // four characters matches no entry and comes back as it is.
        if (old_id == id) {
            return std::string(new_id);
        }
    }
    // A version 2.2 id without an entry stays three characters long; render_frame refuses such a
    // frame, as it wants four.
    return std::string(id);
}

bool is_slash_separated_list(std::string_view id) {
    // Expects an id already mapped by v23_id_for_v22: "TPE1" matches but "TP1" does not. Other
    // text ids, "TPE2" among them, give false.
    return id == "TPE1" || id == "TCOM" || id == "TEXT" || id == "TOLY" || id == "TOPE";
}

} // namespace brumo::id3v2::detail
