#!/usr/bin/env bash
# brumo-invoke.exe under Wine: each command once on a folder with Japanese names, as the page of
# the window would send it, and the Windows forms of the answers ("\" joins, system texts).
#   invoke_smoke.sh BRUMO-INVOKE.EXE WINE-RUNNER
set -euo pipefail
exe=$1
wine=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
music="$work/音楽"
mkdir -p "$music/サブ"
# A minimal MPEG-1 Layer III file: ten silent 128 kbit/s frames.
frame() { printf '\xff\xfb\x90\x64'; head -c 413 /dev/zero; }
for i in 1 2 3 4 5 6 7 8 9 10; do frame; done >"$music/アーティスト - 曲.mp3"
cp "$music/アーティスト - 曲.mp3" "$music/サブ/b.MP3"
# Wine shows the Linux root as drive Z:.
win_music="Z:${music//\//\\}"
json_music=${win_music//\\/\\\\}

invoke() { "$wine" "$exe" "$@"; }

out=$(invoke get_mp3_metadata "{\"dirPath\": \"$json_music\"}") || fail "scan: $out"
expected_path="Z:${music}/アーティスト - 曲.mp3"
grep -qF "\"path\":\"$expected_path\"" <<<"$out" || fail "scan path: $out"
grep -qF '"filename":"b.MP3"' <<<"$out" || fail "scan of the subfolder: $out"
grep -qF '"bitrate":128' <<<"$out" || fail "scan bitrate: $out"

# organize: the parent as sent, then "\" joins.
out=$(invoke organize_mp3 "{\"path\": \"$expected_path\", \"rule\": \"artist_dash_song\"}") \
    || fail "organize: $out"
[ "$out" = "\"Z:${music}\\\\アーティスト\\\\曲.mp3\"" ] || fail "organize answer: $out"
[ -f "$music/アーティスト/曲.mp3" ] || fail "organize did not move the file"

# The mixed path that organize returned opens as it is.
organized="Z:${music}\\\\アーティスト\\\\曲.mp3"
out=$(invoke rename_mp3_file "{\"path\": \"$organized\", \"newName\": \"新しい\"}") \
    || fail "rename: $out"
[ "$out" = "\"Z:${music}\\\\アーティスト\\\\新しい.mp3\"" ] || fail "rename answer: $out"
[ -f "$music/アーティスト/新しい.mp3" ] || fail "rename did not rename the file"

renamed="Z:${music}/アーティスト/新しい.mp3"
out=$(invoke update_mp3_metadata "{\"path\": \"$renamed\", \"metadata\": {\"path\": \"x\", \"filename\": \"x\", \"title\": \"題名\", \"size\": 0, \"is_locked\": false}}") \
    || fail "update: $out"
[ "$out" = null ] || fail "update answer: $out"
out=$(invoke get_mp3_metadata "{\"dirPath\": \"$json_music\"}")
grep -qF '"title":"題名"' <<<"$out" || fail "title not written: $out"

out=$(invoke read_audio_file "{\"path\": \"$renamed\"}") || fail "read: $out"
[ "${out:0:5}" = '"SUQz' ] || fail "read answer: ${out:0:40}"

# A missing file: the system's own text and the Windows error code.
if out=$(invoke delete_mp3 "{\"path\": \"Z:${music}/missing.mp3\"}"); then
    fail "delete of a missing file succeeded"
fi
grep -qE '^"ファイル削除失敗: .+ \(os error 2\)"$' <<<"$out" || fail "delete text: $out"

out=$(invoke delete_mp3 "{\"path\": \"$renamed\"}") || fail "delete: $out"
[ ! -e "$music/アーティスト/新しい.mp3" ] || fail "delete left the file"

# The diagnostics log goes to the temporary folder as Wine reports it, as UTF-8 with bare line
# feeds; the entry is the last one of the file.
temp=$("$wine" cmd /c 'echo %TEMP%' | tr -d '\r')
log="$("$wine" winepath -u "$temp" | tr -d '\r')/brumo_crash_log.txt"
invoke log_to_file '{"msg": "日本語\nline"}' >/dev/null || fail "log_to_file"
entry=$(printf 'FRONTEND: 日本語\nline\n' | od -An -tx1)
tail_bytes=$(tail -c "$(printf 'FRONTEND: 日本語\nline\n' | wc -c)" "$log" | od -An -tx1)
[ "$entry" = "$tail_bytes" ] || fail "log entry: $tail_bytes"

echo "brumo-invoke smoke test: 1 passed, 0 failed"
