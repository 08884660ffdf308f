/** Status texts for the standard media error codes. */
const MEDIA_ERROR_TEXTS: Record<number, string> = {
  1: "再生が中断されました",
  2: "ネットワークエラー",
  3: "オーディオのデコードに失敗しました",
  4: "非対応形式、またはコーデック不足です。Windows Media Feature Packがインストールされているか確認してください。",
};

export function mediaErrorText(error: MediaError | null | undefined): string {
  return (error && MEDIA_ERROR_TEXTS[error.code]) || "不明な再生エラー";
}

export const UNSUPPORTED_MEDIA_ALERT =
  "再生エラー: ブラウザエンジン(WebView2)で再生できません。Windows N版などをお使いの場合は Media Feature Pack のインストールが必要な場合があります。外部プレイヤーでの再生もご検討ください。";

/** The play button is disabled while the status reports a media or load failure. */
export function playBlockedBy(statusMessage: string): boolean {
  return statusMessage.startsWith("エラー") || statusMessage.startsWith("読み込み失敗");
}
