// Cuts the language strip's faces (web/assets/fonts/strip/) out of the system faces that the
// platform font falls back to for those scripts: `npm run fonts:strip -w web`, after a strip
// name changed (a test says when). Needs fontconfig, the Noto faces and pyftsubset with
// Brotli (Debian's fonts-noto-core, fonts-noto-cjk, fonttools and python3-brotli, which
// scripts/bootstrap.sh installs). The files are kept in the repository, so that a build never
// depends on the faces a machine happens to have. They keep the faces' copyright and licence
// names (SIL Open Font License 1.1).
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import type { LocaleCode } from '../i18n/locales.ts';
import { STRIP_FACES, stripFaceText } from '../ui/theme/stripFaces.ts';

const webDir = fileURLToPath(new URL('..', import.meta.url));

for (const [code, face] of Object.entries(STRIP_FACES)) {
  // The file and, in a collection, the face's index; fc-match names what it found instead.
  const [file, index, family] = execFileSync('fc-match', ['-f', '%{file}\t%{index}\t%{family[0]}', `${face.source}:style=Regular`], { encoding: 'utf8' }).split('\t');
  if (family !== face.source || !file) throw new Error(`${face.source} is not installed (fc-match gave ${family ?? 'nothing'})`);
  execFileSync('pyftsubset', [file, `--font-number=${index ?? 0}`, `--text=${stripFaceText(code as LocaleCode)}`, '--name-IDs=0,1,2,3,4,5,6,13,14', '--flavor=woff2', `--output-file=${webDir}${face.file}`], {
    stdio: 'inherit',
  });
  console.log(`${face.file}: ${face.source} (${file} #${index})`);
}
