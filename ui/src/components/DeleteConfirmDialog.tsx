import { Button } from "@/components/ui/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/components/ui/dialog";

interface DeleteConfirmDialogProps {
  filename: string;
  onConfirm: () => void;
  /** a no, the close button, Escape and a click outside */
  onCancel: () => void;
}

/** The yes/no question before a file is deleted; mounted only while asked. */
export default function DeleteConfirmDialog({ filename, onConfirm, onCancel }: DeleteConfirmDialogProps) {
  return (
    <Dialog open onOpenChange={(open) => !open && onCancel()}>
      <DialogContent className="sm:max-w-[425px]">
        <DialogHeader>
          <DialogTitle>ファイルの削除</DialogTitle>
          <DialogDescription>{`「${filename}」を削除してもよろしいですか？`}</DialogDescription>
        </DialogHeader>
        <DialogFooter className="gap-2 sm:gap-0">
          <Button variant="outline" onClick={onCancel}>
            キャンセル
          </Button>
          <Button variant="destructive" onClick={onConfirm}>
            削除する
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
