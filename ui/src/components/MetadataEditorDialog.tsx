import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import type { Mp3Metadata } from "@/lib/types";

interface MetadataEditorDialogProps {
  file: Mp3Metadata;
  onSave: (file: Mp3Metadata) => void;
  onCancel: () => void;
  onChange: (file: Mp3Metadata) => void;
}

/** The tag editor; its fields come with the editor work. */
export default function MetadataEditorDialog({ file, onSave, onCancel }: MetadataEditorDialogProps) {
  return (
    <Dialog open onOpenChange={(open) => !open && onCancel()}>
      <DialogContent className="sm:max-w-[425px]" aria-describedby={undefined}>
        <DialogHeader>
          <DialogTitle>メタデータの編集</DialogTitle>
        </DialogHeader>
        <p className="text-xs text-muted-foreground break-all">{file.filename}</p>
        <DialogFooter className="gap-2 sm:gap-0">
          <Button variant="outline" onClick={onCancel}>
            キャンセル
          </Button>
          <Button onClick={() => onSave(file)}>保存する</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
