/** Pictures can be uploaded in this build; onboarding asks for none. */
export const PHOTO_UPLOAD_SUPPORTED = true;
export const PHOTO_AT_ONBOARDING = false;

/**
 * Lets the member choose one picture and answers its local address, or null when nothing
 * was chosen. The web view's file chooser returns the file as chosen: no crop, no quality
 * setting applies here.
 */
export function pickProfileImage(): Promise<string | null> {
  return new Promise((resolve) => {
    try {
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = 'image/*';
      input.addEventListener('change', () => {
        const file = input.files?.[0];
        resolve(file ? URL.createObjectURL(file) : null);
      });
      input.addEventListener('cancel', () => resolve(null));
      input.click();
    } catch (error) {
      console.warn('[photo] Image picker failed.', error);
      resolve(null);
    }
  });
}
