import { describe, expect, it } from 'vitest';
import { languageModuleSource } from './language-texts';

async function evaluate(source: string): Promise<unknown> {
  const module = (await import(
    /* @vite-ignore */ `data:text/javascript;base64,${Buffer.from(source).toString('base64')}`
  )) as { default: unknown };
  return module.default;
}

describe('a language module', () => {
  it('gives back exactly the texts it was made from', async () => {
    const texts = {
      quotes: `He said "hi" and it's \\ fine`,
      nested: { html: '</script><b>{{name}}</b>', lines: 'one\ntwo\u2028three\u2029' },
      scripts: { ja: '履歴', ru: 'История', emoji: '📋 {{count}}' },
      plural_one: '{{count}} item',
      plural_other: '{{count}} items',
    };
    expect(await evaluate(languageModuleSource(texts))).toEqual(texts);
  });
});
