/**
 * Build step: one small module per language. The feature text modules each hold all six
 * languages; a page that imported them would parse every language's texts before its first paint.
 * This plugin evaluates src/i18n/resources.ts once at build time and serves
 * `virtual:language-texts/<language>` as that language's finished tree, written as a JSON string
 * (which engines parse faster than the same object as script). The pages import the one they show,
 * and the others when the language changes.
 */
import { resolve } from 'node:path';
import { runnerImport, type Plugin } from 'vite';

export const LANGUAGE_TEXTS_PREFIX = 'virtual:language-texts/';
const RESOLVED_PREFIX = `\0${LANGUAGE_TEXTS_PREFIX}`;

type Resources = typeof import('../src/i18n/resources');

interface Evaluated {
  texts: Map<string, string>;
  files: string[];
}

/** The module source a language's texts become: parsed from one string literal. */
export function languageModuleSource(texts: unknown): string {
  return `export default JSON.parse(${JSON.stringify(JSON.stringify(texts))});\n`;
}

export function languageTexts(srcRoot: string): Plugin {
  const entry = resolve(srcRoot, 'i18n/resources.ts');
  let evaluated: Promise<Evaluated> | undefined;
  let watched = new Set<string>();

  const evaluate = async (): Promise<Evaluated> => {
    const { module, dependencies } = await runnerImport<Resources>(entry, {
      configFile: false,
      logLevel: 'silent',
    });
    const texts = new Map<string, string>();
    for (const language of Object.keys(module.OWN_TEXTS) as (keyof Resources['OWN_TEXTS'])[]) {
      texts.set(language, languageModuleSource(module.languageTexts(language)));
    }
    return { texts, files: [entry, ...dependencies.map((file) => resolve(file))] };
  };

  return {
    name: 'morvessa-language-texts',
    resolveId(id) {
      return id.startsWith(LANGUAGE_TEXTS_PREFIX) ? `\0${id}` : undefined;
    },
    async load(id) {
      if (!id.startsWith(RESOLVED_PREFIX)) return undefined;
      const language = id.slice(RESOLVED_PREFIX.length);
      const { texts, files } = await (evaluated ??= evaluate());
      watched = new Set(files);
      for (const file of files) this.addWatchFile(file);
      const source = texts.get(language);
      if (source === undefined) this.error(`no texts for the language "${language}"`);
      return source;
    },
    watchChange(file) {
      // A text module changed: the next load evaluates the texts again.
      if (watched.has(resolve(file))) evaluated = undefined;
    },
    hotUpdate({ file }) {
      if (!watched.has(resolve(file))) return undefined;
      // No page imports the text modules themselves: drop the languages built from them and reload.
      evaluated = undefined;
      const graph = this.environment.moduleGraph;
      for (const [id, node] of graph.idToModuleMap) {
        if (id.startsWith(RESOLVED_PREFIX)) graph.invalidateModule(node);
      }
      this.environment.hot.send({ type: 'full-reload' });
      return [];
    },
  };
}
