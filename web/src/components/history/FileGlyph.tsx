import { fileGlyphColour, fileGlyphExtension } from './card-model';

/** A file sign with its extension on a colour chosen by the extension; a stack for several files. */
export function FileGlyph({ name, stacked = false }: { name: string; stacked?: boolean }) {
  const extension = fileGlyphExtension(name);
  const colour = fileGlyphColour(extension);
  return (
    <span className="relative inline-flex size-10 shrink-0">
      {stacked && (
        <span
          className="absolute inset-0 translate-x-1 -translate-y-1 rounded-md opacity-40"
          style={{ background: colour }}
        />
      )}
      <span
        data-file-glyph
        className="relative flex size-10 items-center justify-center rounded-md text-[0.625rem] font-semibold text-white"
        style={{ background: colour }}
      >
        {extension.slice(0, 4)}
      </span>
    </span>
  );
}
