/** The preview column's card: the entry's full preview above the delete hint. */
import { useTranslation } from 'react-i18next';
import { ClipboardPreview } from '@/components/clipboard/preview/ClipboardPreview';
import type { DisplayClipboardItem } from '@/components/history/types';

export function ClipboardPreviewPane({ item }: { item: DisplayClipboardItem | null }) {
  const { t } = useTranslation();
  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="quick-panel-preview">
      <div className="min-h-0 flex-1 overflow-hidden">{item && <ClipboardPreview item={item} />}</div>
      <div className="text-muted-foreground border-t px-3 py-1.5 text-[0.6875rem]">
        {t('previewPanel.deleteHint', { modifier: 'Alt+' })}
      </div>
    </div>
  );
}
