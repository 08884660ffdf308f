import { describe, expect, it } from "vitest";
import { mediaErrorText, playBlockedBy } from "./media";

describe("mediaErrorText", () => {
  it.each([
    [1, "再生が中断されました"],
    [2, "ネットワークエラー"],
    [3, "オーディオのデコードに失敗しました"],
    [4, "非対応形式、またはコーデック不足です。Windows Media Feature Packがインストールされているか確認してください。"],
    [9, "不明な再生エラー"],
  ])("code %s", (code, text) => {
    expect(mediaErrorText({ code } as MediaError)).toBe(text);
  });

  it("has a text without an error object", () => {
    expect(mediaErrorText(null)).toBe("不明な再生エラー");
  });
});

describe("playBlockedBy", () => {
  it.each([
    ["エラー: ネットワークエラー", true],
    ["読み込み失敗: no such file", true],
    ["再生エラー: NotAllowedError", false],
    ["再生中...", false],
    ["", false],
  ])("%s blocks: %s", (status, blocked) => {
    expect(playBlockedBy(status)).toBe(blocked);
  });
});
