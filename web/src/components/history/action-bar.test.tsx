import { act, render, screen } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import i18n from '@/i18n';
import { SUPPORTED_LANGUAGES } from '@/i18n/languages';
import { hasOwnText } from '@/test/own-texts';
import { ClipboardActionBar } from './ClipboardActionBar';

beforeAll(() => i18n.loadLanguages([...SUPPORTED_LANGUAGES]));
afterAll(() => i18n.changeLanguage('en-US'));

describe('the action bar after Copy', () => {
  it.each([
    ['en-US', 'Copied'],
    ['pt-BR', 'Copiado'],
    ['ru-RU', 'Скопировано'],
    ['ja-JP', 'コピーしました'],
    ['zh-CN', '已复制'],
    ['zh-TW', '已複製'],
  ] as const)("confirms in the window's language: %s", async (language, text) => {
    expect(hasOwnText(language, 'clipboard.actionBar.copied')).toBe(true);
    await act(async () => void (await i18n.changeLanguage(language)));
    render(
      <ClipboardActionBar
        item={null}
        delivery={null}
        copied
        onCopy={() => undefined}
        onToggleFavorite={() => undefined}
        onDelete={() => undefined}
      />,
    );
    expect(screen.getByRole('button', { name: text })).toBeInTheDocument();
  });
});
