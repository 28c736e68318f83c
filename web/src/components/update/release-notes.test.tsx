import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import i18n from '@/i18n';
import { installShellStub, type ShellStub } from '@/test/shell-stub';
import { ReleaseNotes, selectReleaseNotes } from './ReleaseNotes';

let shell: ShellStub;
let opened: string[];
beforeEach(async () => {
  opened = [];
  shell = installShellStub({ 'plugin:opener|open_url': (args) => void opened.push(String(args.url)) });
  await i18n.changeLanguage('en-US');
});
afterEach(() => {
  delete window.__ZQ_IPC__;
});

describe('choosing the notes for the language', () => {
  const both = '## Fixes\n- faster\n<!-- zh -->\n## 修复\n- 更快';
  it.each([
    ['without a separator the whole text', '  just notes  ', 'en-US', 'just notes'],
    ['English part in an English interface', both, 'en-US', '## Fixes\n- faster'],
    ['Chinese part in a Simplified Chinese interface', both, 'zh-CN', '## 修复\n- 更快'],
    ['Chinese part in a Traditional Chinese interface', both, 'zh-TW', '## 修复\n- 更快'],
    ['English part when the Chinese one is empty', 'Notes\n<!-- zh -->\n   ', 'zh-CN', 'Notes'],
    ['split at the first separator only', 'A<!-- zh -->B<!-- zh -->C', 'zh-CN', 'B<!-- zh -->C'],
    ['nothing for no notes', null, 'en-US', ''],
  ])('%s', (_name, content, language, expected) => {
    expect(selectReleaseNotes(content, language)).toBe(expected);
  });
});

describe('release notes', () => {
  it('shows the fallback for blank notes', () => {
    render(<ReleaseNotes content={'  \n '} fallback="No release notes provided." />);
    expect(screen.getByText('No release notes provided.')).toBeInTheDocument();
  });

  it('renders Markdown but never the raw HTML in it', () => {
    const { container } = render(
      <ReleaseNotes
        content={
          '# Morvessa 1.1\n\n**Faster** sync.\n\n<script>window.hacked = true</script>\n\n<img src="x" onerror="window.hacked = true">\n\nSee <b>bold</b> [page](javascript:alert(1))'
        }
        fallback="none"
      />,
    );
    expect(container.querySelector('strong')?.textContent).toBe('Faster');
    expect(container.querySelector('script')).toBeNull();
    expect(container.querySelector('img')).toBeNull();
    expect(container.querySelector('b')).toBeNull();
    expect(container.textContent).not.toContain('hacked');
    expect(container.querySelector('a')?.getAttribute('href') ?? '').not.toContain('javascript');
  });

  it('opens a link in the system browser and never navigates the page', async () => {
    render(<ReleaseNotes content="Read [the changelog](https://morvessa.app/changelog)." fallback="none" />);
    const link = screen.getByRole('link', { name: 'the changelog' });
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    await act(async () => {
      fireEvent(link, click);
    });
    expect(click.defaultPrevented).toBe(true);
    expect(opened).toEqual(['https://morvessa.app/changelog']);
    expect(shell.calls).toEqual(['plugin:opener|open_url']);
  });
});
